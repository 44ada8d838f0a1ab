// How many files carry each tag: one pass over `file`, each file counted once per tag, renamed
// tags counted under their new names.
#include "rules/TagCounts.h"
#include "json/JsonParser.h"

#include "DocumentText.h"
#include <QtTest>

using namespace tagstore;
using jsonq::JsonValue;
using jsonq::parseJson;

namespace {
using testdoc::parse;
using Counts = QHash<QString, int>;
} // namespace

// Checks filesPerTag() through a table of small documents and one document built in memory, then
// the text made from a count. Nothing here touches the disk.
class TagCountsTest : public QObject {
    Q_OBJECT
private slots:
    void counts_data();
    void counts();
    void equalTextsApartInMemoryAreOneTag();
    void tooltipText();
};

void TagCountsTest::counts_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QStringList>("renames"); // "a>b"
    QTest::addColumn<Counts>("expected");

    // "x" lists "a" twice but adds one, and "y" adds another, which gives 2. The empty list of "z"
    // adds no entry.
    QTest::newRow("each file once per tag")
        << QByteArray(R"({"file": {"x": ["a", "b", "a"], "y": ["a"], "z": []}})") << QStringList{}
        << Counts{{"a", 2}, {"b", 1}};
    // Nothing is folded or trimmed: the three spellings in one file give three entries of 1 each.
    QTest::newRow("exact texts: case and width differ")
        << QByteArray(R"({"file": {"x": ["A", "a", "a　"]}})") << QStringList{}
        << Counts{{"A", 1}, {"a", 1}, {"a　", 1}};
    // After the rename "x" holds "b" twice and must still count once, so the total is 3 and not 4.
    // Repeats therefore have to be dropped after renaming, not before.
    QTest::newRow("a merge counts a file holding both names once")
        << QByteArray(R"({"file": {"x": ["a", "b"], "y": ["a"], "z": ["b"]}})")
        << QStringList{"a>b"} << Counts{{"b", 3}};
    // "a" becomes "b" and then "c", so "x" joins "y" under "c". No entry may remain for "a" or for
    // the name in between.
    QTest::newRow("a chain counts under the last name")
        << QByteArray(R"({"file": {"x": ["a"], "y": ["c"]}})") << QStringList{"a>b", "b>c"}
        << Counts{{"c", 2}};
    // Only "z" has a list, and only its last element is a string. The damaged parts are passed
    // over without an error.
    QTest::newRow("lists that are no lists and elements that are no strings count nothing")
        << QByteArray(R"({"file": {"x": "a", "y": {"a": 1}, "z": [1, null, "a"]}})")
        << QStringList{} << Counts{{"a", 1}};
    QTest::newRow("no file member")
        << QByteArray(R"({"mark_all": ["a"]})") << QStringList{} << Counts{};
    QTest::newRow("file of another type")
        << QByteArray(R"({"file": ["a"]})") << QStringList{} << Counts{};
    QTest::newRow("no object") << QByteArray(R"(["a"])") << QStringList{} << Counts{};
}

void TagCountsTest::counts() {
    QFETCH(QByteArray, doc);
    QFETCH(QStringList, renames);
    QFETCH(Counts, expected);
    QList<TagRename> pairs;
    // The pair is split at the first '>': "a>b" gives "a" and "b". Any further '>' would stay in
    // the new name.
    for (const QString &pair : renames)
        pairs.append({pair.section(QLatin1Char('>'), 0, 0), pair.section(QLatin1Char('>'), 1)});
    QCOMPARE(filesPerTag(parse(doc), pairs), expected);
}

void TagCountsTest::equalTextsApartInMemoryAreOneTag() {
    // A document changed in memory holds equal texts in blocks of their own.
    jsonq::JsonObject files;
    // Each fromUtf8() call builds a string with its own storage, six in all. Counting by address
    // instead of by text would split the tag or count a file twice; the right answer is 3, one per
    // file.
    for (const char *name : {"x", "y", "z"})
        files.insert_or_assign(QString::fromLatin1(name),
                               jsonq::JsonArray{JsonValue(QString::fromUtf8("标签")),
                                                JsonValue(QString::fromUtf8("标签"))});
    jsonq::JsonObject root;
    root.insert_or_assign(QStringLiteral("file"), JsonValue(std::move(files)));
    QCOMPARE(filesPerTag(JsonValue(std::move(root))), (Counts{{QStringLiteral("标签"), 3}}));
}

void TagCountsTest::tooltipText() {
    // Zero gets a text like any other number, and large numbers are written without group
    // separators.
    QCOMPARE(fileCountText(0), QStringLiteral("0 个文件"));
    QCOMPARE(fileCountText(1234567), QStringLiteral("1234567 个文件"));
}

QTEST_APPLESS_MAIN(TagCountsTest)
#include "tst_tag_counts.moc"
