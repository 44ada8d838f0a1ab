// The tag search with excluded tags, and the selected list of tags chosen one way or the other.
#include "rules/TagSearch.h"
#include "store/StoreError.h"
#include "json/JsonParser.h"

#include <QtTest>

using namespace tagstore;
using jsonq::JsonValue;
using jsonq::parseJson;

namespace {
// The view borrows the bytes of the text, which live until the call returns, and carries their
// length, so parsing does not depend on a terminating zero.
JsonValue doc(const QByteArray &text) {
    return parseJson(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}
// "a" selected, "-a" excluded.
QList<TagChoice> choicesOf(const QStringList &entries) {
    // Turns the short notation into choices, keeping order: "-b" gives the text "b" with the flag
    // true, "b" the same text with false. A tag that itself starts with '-' cannot be written this
    // way.
    QList<TagChoice> out;
    for (const QString &e : entries)
        out.append(e.startsWith(QLatin1Char('-')) ? TagChoice{e.mid(1), true}
                                                  : TagChoice{e, false});
    return out;
}
// The names are deliberately not in alphabetical order, so the expected lists show that results
// follow the document. "none" has an empty list, and "both" carries a lower-case "x" for the exact
// comparison.
const QByteArray kFiles =
    R"({"file": {"inv1": ["发票", "已付"], "inv2": ["发票"], "paid": ["已付"], "none": [], "both": ["已付", "发票", "x"]}})";
} // namespace

// Covers the search over a document, then adding and removing entries in a list of choices, where
// each entry is a tag text and a flag for excluded.
class TagExclusionTest : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void aDamagedListFailsWithExclusionsToo();
    void choosing_data();
    void choosing();
    void removing_data();
    void removing();
};

void TagExclusionTest::search_data() {
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QStringList>("excluded");
    QTest::addColumn<QStringList>("found");
    // Three files carry the wanted tag, but "inv1" and "both" also carry the excluded one, which
    // leaves "inv2".
    QTest::newRow("发票 but not 已付")
        << QStringList{"发票"} << QStringList{"已付"} << QStringList{"inv2"};
    // With no wanted tag every file qualifies at first; the exclusion then drops "inv1", "paid"
    // and "both". The file without tags stays, as it cannot carry an excluded one.
    QTest::newRow("only exclusions: every file carrying none, empty lists too")
        << QStringList{} << QStringList{"已付"} << QStringList{"inv2", "none"};
    QTest::newRow("two exclusions")
        << QStringList{} << QStringList{"已付", "发票"} << QStringList{"none"};
    QTest::newRow("nothing either way: every file in document order")
        << QStringList{} << QStringList{} << QStringList{"inv1", "inv2", "paid", "none", "both"};
    QTest::newRow("an excluded tag no file carries excludes nothing")
        << QStringList{"已付"} << QStringList{"y"} << QStringList{"inv1", "paid", "both"};
    // "both" carries "x" but not "X", so the exclusion drops nothing.
    QTest::newRow("exact comparison")
        << QStringList{} << QStringList{"X"} << QStringList{"inv1", "inv2", "paid", "none", "both"};
}

void TagExclusionTest::search() {
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, excluded);
    QFETCH(QStringList, found);
    QCOMPARE(filesWithTags(doc(kFiles), wanted, excluded), found);
}

void TagExclusionTest::aDamagedListFailsWithExclusionsToo() {
    try {
        // "a" is well formed and would be excluded; "b" holds a number where a list belongs. The
        // search must throw for the whole document, not skip "b" or return a partial list.
        filesWithTags(doc(R"({"file": {"a": ["x"], "b": 1}})"), {}, {"x"});
        QFAIL("a list that is no list must fail the search");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::BadShape);
    }
}

// Entries use the notation of choicesOf(), so a leading '-' marks an excluded tag. A text may
// stand in the list only once, whichever way it was chosen.
void TagExclusionTest::choosing_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("selected, appended") << QStringList{"a"} << "b" << QStringList{"a", "b"};
    QTest::newRow("excluded, appended") << QStringList{"a"} << "-b" << QStringList{"a", "-b"};
    QTest::newRow("selected twice stays once")
        << QStringList{"a", "b"} << "a" << QStringList{"a", "b"};
    QTest::newRow("excluded twice stays once") << QStringList{"-a"} << "-a" << QStringList{"-a"};
    // The tag sits in the middle so that its place is tested: removing and appending it would give
    // "a", "c", "-b".
    QTest::newRow("excluding a selected tag replaces it in its place")
        << QStringList{"a", "b", "c"} << "-b" << QStringList{"a", "-b", "c"};
    QTest::newRow("selecting an excluded tag replaces it in its place")
        << QStringList{"-a", "b"} << "a" << QStringList{"a", "b"};
    // "A" does not match "a", so the entry is appended and the selected "a" stays.
    QTest::newRow("letter case is another tag")
        << QStringList{"a"} << "-A" << QStringList{"a", "-A"};
}

void TagExclusionTest::choosing() {
    QFETCH(QStringList, before);
    QFETCH(QString, chosen);
    QFETCH(QStringList, after);
    // The single chosen text goes through choicesOf() as a list of one, so both arguments and the
    // expected list are read by the same rule.
    QCOMPARE(withChoice(choicesOf(before), choicesOf({chosen}).first()), choicesOf(after));
}

void TagExclusionTest::removing_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("an excluded entry")
        << QStringList{"a", "-b", "c"} << "-b" << QStringList{"a", "c"};
    QTest::newRow("a selected entry") << QStringList{"a", "-b"} << "a" << QStringList{"-b"};
    // Removal needs both the text and the flag to match, unlike choosing, where the text alone
    // finds the entry. Removing something absent returns the list unchanged.
    QTest::newRow("the other way is no match") << QStringList{"a"} << "-a" << QStringList{"a"};
}

void TagExclusionTest::removing() {
    QFETCH(QStringList, before);
    QFETCH(QString, removed);
    QFETCH(QStringList, after);
    QCOMPARE(withoutChoice(choicesOf(before), choicesOf({removed}).first()), choicesOf(after));
}

// Runs without an application object, which these checks on plain values do not need.
QTEST_APPLESS_MAIN(TagExclusionTest)
#include "tst_tag_exclusion.moc"
