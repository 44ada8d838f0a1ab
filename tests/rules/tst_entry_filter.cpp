// What a list shows under a filter text, and when the entries shown for one text are enough to
// find those of the next.
#include "rules/EntryFilter.h"

#include <QtTest>

using namespace tagstore;

// Table-driven checks of the list filter. Each slot ending in _data fills the rows on which QtTest
// runs the slot named without that ending, once per row. The checks start from one entry against
// one text, go on to the row numbers of a whole list, and then to the two shortcuts: searching
// just the rows found for an earlier text, and searching in slices. Both shortcuts are held to the
// result of a plain search over the whole list. The slots share no state, so their order is free.
class EntryFilterTest : public QObject {
    Q_OBJECT
private slots:
    void entryShown_data();
    void entryShown();
    void shownRows_data();
    void shownRows();
    void narrows_data();
    void narrows();
    void narrowingFindsWhatStartingOverFinds_data();
    void narrowingFindsWhatStartingOverFinds();
    void slicesMakeUpTheWhole_data();
    void slicesMakeUpTheWhole();
};

// A match is a run of characters found anywhere in the entry, compared by case folding and taken
// literally. A plain string literal streamed into a row is stored as a QString, which is what the
// columns ask for.
void EntryFilterTest::entryShown_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::newRow("empty text") << "a.txt"
                                << "" << true;
    QTest::newRow("empty text, empty entry") << ""
                                             << "" << true;
    QTest::newRow("empty entry") << ""
                                 << "a" << false;
    QTest::newRow("whole") << "a.txt"
                           << "a.txt" << true;
    QTest::newRow("inside") << "report_2.pdf"
                            << "t_2" << true;
    QTest::newRow("longer than the entry") << "a.txt"
                                           << "a.txt2" << false;
    QTest::newRow("lower finds upper") << "README.md"
                                       << "readme" << true;
    QTest::newRow("upper finds lower") << "photo.jpg"
                                       << "PHOTO" << true;
    QTest::newRow("mixed") << "MyFile"
                           << "yfI" << true;
    QTest::newRow("accented letters fold")
        << QStringLiteral("Été.doc") << QStringLiteral("éTÉ") << true;
    // Σ lowers to σ, but the entry searched for here may end in ς, which lowers to itself. Folding
    // maps all three to σ, so lowercasing both sides would not pass this row.
    QTest::newRow("Greek final sigma folds to sigma")
        << QStringLiteral("ΟΔΟΣ") << QStringLiteral("οδος") << true;
    QTest::newRow("full-width letters fold")
        << QStringLiteral("ＡＢＣ") << QStringLiteral("ａｂｃ") << true;
    // In UTF-16 the two letters are D801 DC00 and D801 DC28. Folding unit by unit leaves
    // surrogates alone and would miss the match; the pair has to be folded as one character.
    QTest::newRow("a letter above U+FFFF folds") << QStringLiteral("x\U00010400y") // Deseret
                                                 << QStringLiteral("\U00010428") << true;
    // Full case folding would turn ß into ss and find the text. The expected false holds the
    // filter to folding that maps one character to one.
    QTest::newRow("one character to one: sharp s is no ss")
        << QStringLiteral("Straße") << QStringLiteral("STRASSE") << false;
    QTest::newRow("Chinese") << QStringLiteral("项目报告.txt") << QStringLiteral("报告") << true;
    QTest::newRow("Chinese, not in order")
        << QStringLiteral("项目报告") << QStringLiteral("告报") << false;
    QTest::newRow("an emoji") << QStringLiteral("trip 🎵 1.mp3") << QStringLiteral("🎵") << true;
    QTest::newRow("a space") << "b c.txt"
                             << " c" << true;
    // As a regular expression r.p would match the "rep" of "report"; as plain text it is absent.
    QTest::newRow("no pattern: dot") << "report"
                                     << "r.p" << false;
    QTest::newRow("no pattern: star") << "a.txt"
                                      << "*.txt" << false;
    QTest::newRow("no pattern: a star is found as a star") << "a*.txt"
                                                           << "*." << true;
    QTest::newRow("no pattern: brackets") << "a[1].txt"
                                          << "[1]" << true;
    // The entry is the three characters a, backslash, b. A lone backslash is an incomplete regular
    // expression, yet here it is an ordinary character to find.
    QTest::newRow("no pattern: backslash") << "a\\b"
                                           << "\\" << true;
}

// Judges each row twice, on the entry alone and as a list of one, so that the two functions cannot
// drift apart: a shown entry must give row 0, a hidden one an empty list.
void EntryFilterTest::entryShown() {
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    // The namespace is spelt out because the slot of the same name hides the function inside this
    // class.
    QCOMPARE(tagstore::entryShown(entry, text), shown);
    QCOMPARE(tagstore::shownRows({entry}, text), shown ? QList<int>{0} : QList<int>());
}

void EntryFilterTest::shownRows_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("rows");
    // Rows 2 and 4 hold the same name, and rows 0 and 3 differ from it in case, so a result that
    // named entries instead of row numbers could not tell them apart.
    const QStringList names{"Report.docx", "photo.jpg", "report.docx", "REPORT", "report.docx"};
    QTest::newRow("no entries") << QStringList() << "a" << QList<int>();
    QTest::newRow("no entries, empty text") << QStringList() << "" << QList<int>();
    QTest::newRow("empty text: every row") << names << "" << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("stored order, duplicates kept") << names << "rep" << QList<int>{0, 2, 3, 4};
    QTest::newRow("one") << names << "jp" << QList<int>{1};
    QTest::newRow("none") << names << "xyz" << QList<int>();
}

void EntryFilterTest::shownRows() {
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    QFETCH(QList<int>, rows);
    QCOMPARE(tagstore::shownRows(entries, text), rows);
}

// Narrowing is allowed when whatever the new text shows was also shown for the earlier one, which
// holds when the new text contains the earlier one under folding. Where the row says false, the
// search has to start over.
void EntryFilterTest::narrows_data() {
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("narrows");
    QTest::newRow("from nothing") << ""
                                  << "a" << true;
    QTest::newRow("a key added") << "re"
                                 << "rep" << true;
    QTest::newRow("a key put in front") << "ep"
                                        << "rep" << true;
    QTest::newRow("the same") << "rep"
                              << "rep" << true;
    QTest::newRow("in another case") << "REP"
                                     << "report" << true;
    QTest::newRow("a key taken away") << "rep"
                                      << "re" << false;
    // The empty text shows every entry, so the rows kept for "rep" would be too few.
    QTest::newRow("to nothing") << "rep"
                                << "" << false;
    QTest::newRow("another text") << "rep"
                                  << "rap" << false;
    QTest::newRow("Chinese added") << QStringLiteral("报") << QStringLiteral("报告") << true;
    // left(2) keeps the a and the first half of the pair, D801. The longer text does begin with
    // those units, but the cut falls inside a character, so it must not count as narrowing.
    QTest::newRow("half a pair at the end")
        << QStringLiteral("a\U00010400").left(2) << QStringLiteral("a\U00010400") << false;
    QTest::newRow("half a pair at the start")
        << QStringLiteral("\U00010400b").right(2) << QStringLiteral("\U00010400b") << false;
    QTest::newRow("a whole pair") << QStringLiteral("\U00010400") << QStringLiteral("\U00010400b")
                                  << true;
}

void EntryFilterTest::narrows() {
    QFETCH(QString, earlier);
    QFETCH(QString, text);
    QFETCH(bool, narrows);
    // The new text goes first in the call, the reverse of the column order.
    QCOMPARE(tagstore::narrows(text, earlier), narrows);
}

// A user types, erases and types again; at each step where the text narrows the last, the rows
// found among the last ones are the rows found from the start.
void EntryFilterTest::narrowingFindsWhatStartingOverFinds_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("typed key by key") << QStringList{"r", "re", "rep", "repo", "repor", "report"};
    QTest::newRow("case changes on the way") << QStringList{"R", "rE", "REP", "RePo"};
    QTest::newRow("erased and typed again") << QStringList{"r", "re", "r", "ro", "rom", "ro", ""};
    QTest::newRow("Chinese") << QStringList{QStringLiteral("报"), QStringLiteral("报告"),
                                            QStringLiteral("报告 "), QStringLiteral("报告 2")};
    // From "doc" to "x" the search starts over, while "docx" contains "x" and so narrows it,
    // although nobody typed it key by key.
    QTest::newRow("pasted over") << QStringList{"doc", "x", "docx"};
    QTest::newRow("folding letters")
        << QStringList{QStringLiteral("σ"), QStringLiteral("Σο"), QStringLiteral("ος")};
}

void EntryFilterTest::narrowingFindsWhatStartingOverFinds() {
    QFETCH(QStringList, texts);
    const QStringList entries{"Report.docx",
                              "report-2.pdf",
                              QStringLiteral("报告 2024.docx"),
                              QStringLiteral("报告.docx"),
                              "REPORT_final.txt",
                              "Rome.jpg",
                              QStringLiteral("ΟΔΟΣ.txt"),
                              QStringLiteral("σος"),
                              "",
                              "docx"};
    // The empty text shows all ten entries, so the first text of a row is always searched among
    // every row.
    QString earlier;
    QList<int> rows = tagstore::shownRows(entries, earlier);
    for (const QString &text : texts) {
        const QList<int> fresh = tagstore::shownRows(entries, text);
        if (tagstore::narrows(text, earlier))
            QCOMPARE(shownRowsAmong(entries, rows, text), fresh);
        // The rows carried on come from the full search, not from the narrowed one, so a step that
        // cannot narrow still hands correct rows to the next.
        earlier = text;
        rows = fresh;
    }
}

// A list looked through in slices: the slices' rows, one after the other, are the rows of the
// whole, whether the slices run over every entry or over the rows shown before.
void EntryFilterTest::slicesMakeUpTheWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("bounds"); // from 0 to the end, ascending
    QTest::newRow("one slice") << "a" << QList<int>{0, 1000};
    QTest::newRow("four slices") << "a" << QList<int>{0, 250, 500, 750, 1000};
    // The slice from 1 to 1 is empty and must add nothing, and the first and last slices hold one
    // entry each.
    QTest::newRow("uneven, an empty one") << "7" << QList<int>{0, 1, 1, 999, 1000};
    QTest::newRow("Chinese") << QStringLiteral("报") << QList<int>{0, 333, 666, 1000};
    QTest::newRow("empty text") << "" << QList<int>{0, 400, 1000};
    QTest::newRow("nothing found") << "zz" << QList<int>{0, 500, 1000};
}

// Of the 1000 entries, those whose number divides by 3 are Chinese names and the rest start with
// A, so matches lie spread over all slices.
void EntryFilterTest::slicesMakeUpTheWhole() {
    QFETCH(QString, text);
    QFETCH(QList<int>, bounds);
    QStringList entries;
    for (int i = 0; i < 1000; ++i)
        entries << (i % 3 ? QStringLiteral("A%1.txt").arg(i) : QStringLiteral("报告 %1").arg(i));
    // Neighbouring bounds make one slice, its end left out: 0, 250, 500 gives entries 0 to 249 and
    // 250 to 499. With a null list of rows the bounds count entries directly.
    QList<int> sliced;
    for (int i = 0; i + 1 < bounds.size(); ++i)
        sliced += shownRowsInSlice(entries, nullptr, bounds[i], bounds[i + 1], text);
    QCOMPARE(sliced, tagstore::shownRows(entries, text));

    // Among the rows of every other entry, cut at the same places scaled down.
    QList<int> among;
    for (int row = 0; row < entries.size(); row += 2)
        among << row;
    sliced.clear();
    // Here the bounds are positions in the list of 500 even rows, hence the halving: 0, 1, 1, 999,
    // 1000 become 0, 0, 0, 499, 500, which still ends at the list's size.
    for (int i = 0; i + 1 < bounds.size(); ++i)
        sliced += shownRowsInSlice(entries, &among, bounds[i] / 2, bounds[i + 1] / 2, text);
    QCOMPARE(sliced, shownRowsAmong(entries, among, text));
    // The result must hold row numbers of the entries, not positions in the shorter list: position
    // 3 stands for row 6. An odd number would give such a mix-up away.
    for (int row : sliced)
        QVERIFY(row % 2 == 0 && tagstore::entryShown(entries.at(row), text));
}

// Runs the slots without an application object, so a test added here cannot count on an event
// loop. The moc file has to be included below because the Q_OBJECT class is defined in this source
// file.
QTEST_APPLESS_MAIN(EntryFilterTest)
#include "tst_entry_filter.moc"
