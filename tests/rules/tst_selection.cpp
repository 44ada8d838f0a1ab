// The file tag editor's chosen tags, kept as one text: what it shows and stores, what counts as
// chosen already, and the text after each tag added or taken out.
#include "rules/Selection.h"

#include <QtTest>

using namespace tagstore;

// Checks the functions that treat a comma-separated text as the list of chosen tags.
// parseSelection gives the tidy view, with parts trimmed and empty ones dropped, while rawParts
// and alreadyChosen work on the parts exactly as they stand. withTag appends without tidying and
// withoutTag rebuilds the text from tidied parts, so the same tags can stand with or without a
// leading comma. The last test carries one text through a series of such changes.
class SelectionTest : public QObject {
    Q_OBJECT
private slots:
    void parsesSelection_data();
    void parsesSelection();
    void rawPartsDecideWhatIsChosen_data();
    void rawPartsDecideWhatIsChosen();
    void addsAndRemovesTags_data();
    void addsAndRemovesTags();
};

void SelectionTest::parsesSelection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("commas only") << ",,," << QStringList{};
    // Adding to an empty text leaves a comma in front, so this form is ordinary input and must
    // give no empty first part.
    QTest::newRow("leading comma of additions") << ",A,B" << QStringList{"A", "B"};
    QTest::newRow("order and repeats kept") << "b,a,b" << QStringList{"b", "a", "b"};
    QTest::newRow("white space trimmed, inner kept") << " a ,\tb c\n, " << QStringList{"a", "b c"};
    QTest::newRow("ideographic and no-break spaces trimmed")
        << QStringLiteral("\u3000标签\u3000,\u00a0x\u2003") << QStringList{"标签", "x"};
    QTest::newRow("parts that are only white space dropped")
        << QStringLiteral(",\u3000, ,a") << QStringList{"a"};
}

void SelectionTest::parsesSelection() {
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QCOMPARE(parseSelection(text), parts);
}

void SelectionTest::rawPartsDecideWhatIsChosen_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("nothing chosen") << ""
                                    << "a" << false;
    QTest::newRow("chosen") << ",a,b"
                            << "b" << true;
    QTest::newRow("no prefix match") << ",ab"
                                     << "a" << false;
    QTest::newRow("case matters") << ",A"
                                  << "a" << false;
    // Whole parts are compared: ",a,b" splits into an empty part, "a" and "b", and none of them
    // equals "a,b".
    QTest::newRow("a tag holding a comma never matches") << ",a,b"
                                                         << "a,b" << false;
    // The part keeps its ideographic space here, although parseSelection would trim it, so only a
    // tag with the same space matches.
    QTest::newRow("untrimmed part matches only untrimmed")
        << QStringLiteral(",\u3000a") << QStringLiteral("\u3000a") << true;
    QTest::newRow("trimmed twin does not match") << QStringLiteral(",\u3000a") << "a" << false;
    // Splitting an empty text leaves one empty part, not none, and that part equals the empty tag.
    QTest::newRow("the empty part of the empty text") << ""
                                                      << "" << true;
}

void SelectionTest::rawPartsDecideWhatIsChosen() {
    QFETCH(QString, text);
    QFETCH(QString, tag);
    QFETCH(bool, chosen);
    QCOMPARE(alreadyChosen(text, tag), chosen);
    // No part is dropped, however empty: ",a,b" has two commas and so three parts.
    QCOMPARE(rawParts(text).size(), text.count(QLatin1Char(',')) + 1);
}

// Each step is "+tag" (add) or "-tag" (take out); the text after every step is checked.
void SelectionTest::addsAndRemovesTags_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("texts");
    // Taking out A rewrites ",A,B" from its remaining parts, which also removes the leading comma
    // and leaves "B".
    QTest::newRow("add A and B, take out A")
        << QStringList{"+A", "+B", "-A"} << QStringList{",A", ",A,B", "B"};
    QTest::newRow("take out the last one") << QStringList{"+A", "-A"} << QStringList{",A", ""};
    QTest::newRow("adding after a removal")
        << QStringList{"+A", "+B", "-B", "+C"} << QStringList{",A", ",A,B", "A", "A,C"};
    // withTag does not look for the tag first, so a repeated addition stands twice. A caller that
    // wants no repeats has to ask alreadyChosen before.
    QTest::newRow("a tag with a comma adds its pieces, twice over")
        << QStringList{"+x,y", "+x,y"} << QStringList{",x,y", ",x,y,x,y"};
    QTest::newRow("a piece standing twice loses its first occurrence")
        << QStringList{"+x,y", "+x,y", "-x"} << QStringList{",x,y", ",x,y,x,y", "y,x,y"};
    // The text is rebuilt even when nothing matches, so ",A" loses its leading comma.
    QTest::newRow("taking out what is not there tidies the text")
        << QStringList{"+A", "-Z"} << QStringList{",A", "A"};
}

void SelectionTest::addsAndRemovesTags() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, texts);
    // Carried from step to step, so each result is the next step's input.
    QString text;
    for (int i = 0; i < steps.size(); ++i) {
        // Only the sign is cut off; commas in the rest belong to the tag.
        const QString tag = steps.at(i).mid(1);
        text = steps.at(i).startsWith('+') ? withTag(text, tag) : withoutTag(text, tag);
        QCOMPARE(text, texts.at(i));
    }
}

QTEST_APPLESS_MAIN(SelectionTest)
#include "tst_selection.moc"
