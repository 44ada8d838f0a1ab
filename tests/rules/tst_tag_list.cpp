// Saving the tag list: the new `mark_all` and the removal of every tag it no longer holds.
#include "rules/TagList.h"
#include "store/StoreError.h"
#include "json/JsonParser.h"
#include "json/JsonWriter.h"

#include "DocumentText.h"
#include <QtTest>

using namespace tagstore;
using jsonq::JsonValue;
using jsonq::parseJson;
using jsonq::storeText;

namespace {
using testdoc::parse;
// The saved text, checked to read back as the saved document.
QByteArray saved(const QByteArray &doc, const QStringList &rows) {
    // The two-argument call leaves out the list of known tags that keepsTagsTheUserNeverSaw
    // passes. In this form a stored tag missing from `rows` counts as removed.
    JsonValue value = parse(doc);
    saveTagList(value, rows);
    const QByteArray text = QByteArray::fromStdString(storeText(value));
    // A text that does not read back as the same value is replaced by a marker that equals no
    // expected document, so QCOMPARE in save() fails and prints the marker.
    return parse(text) == value ? text : QByteArray("<differs from its own text>");
}
// Gives the text alone, without the read-back check that saved() makes.
QByteArray written(const JsonValue &value) {
    return QByteArray::fromStdString(storeText(value));
}
} // namespace

// Qt Test keeps column values in QVariant, so the enum needs a metatype before addColumn and
// QFETCH can use it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TagAddition::Result)

class TagListTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test. A slot named like another with `_data` added is
    // not a test itself: it fills the table for that other one, so the two names must be changed
    // together.
    void storedTagsInOrder();
    void save_data();
    void save();
    void keepsTagsTheUserNeverSaw_data();
    void keepsTagsTheUserNeverSaw();
    void badShapeLeavesTheDocument_data();
    void badShapeLeavesTheDocument();
    void addsATypedTag_data();
    void addsATypedTag();
    void savingTagsKeepsTheDocumentWhole();
};

void TagListTest::storedTagsInOrder() {
    // The second "b" is there on purpose: storedTags must return the array as stored, neither
    // sorted nor freed of duplicates.
    QCOMPARE(storedTags(parse(R"({"mark_all": ["b", "文档", "a", "b"]})")),
             QStringList({"b", "文档", "a", "b"}));
}

void TagListTest::save_data() {
    // The values of a row must follow the order of these columns. The expected document is
    // compared as exact text, so the order of members, the spacing and the escapes are tested
    // along with the values.
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QByteArray>("expected");

    // Only `mark_all` takes the order of the table. The list of x keeps a before b, since moving a
    // row in the table is no change to a file's tags.
    QTest::newRow("reversed, nothing removed")
        << QByteArray(
               R"({"mark_all": ["a", "b"], "mark": {"a": ["x"]}, "file": {"x": ["a", "b"]}, "file_all": ["x"]})")
        << QStringList{"b", "a"}
        << QByteArray(
               R"({"mark_all": ["b", "a"], "mark": {"a": ["x"]}, "file": {"x": ["a", "b"]}, "file_all": ["x"]})");
    // Tag a is stored but not in `rows`, so its `mark` entry goes, x goes from [a] to [] and y
    // from [b, a] to [b]. The key x and `file_all` stay: losing the last tag does not take a file
    // out of the document.
    QTest::newRow("removed tag leaves mark and every list, file stays with an empty list")
        << QByteArray(
               R"({"mark_all": ["a", "b"], "mark": {"a": ["x"], "b": ["y"]}, "file": {"x": ["a"], "y": ["b", "a"]}, "file_all": ["x", "y"]})")
        << QStringList{"b"}
        << QByteArray(
               R"({"mark_all": ["b"], "mark": {"b": ["y"]}, "file": {"x": [], "y": ["b"]}, "file_all": ["x", "y"]})");
    // The list of x is [a, c, a]. One removal of a takes the first and leaves [c, a], so a search
    // that dropped every match would fail here.
    QTest::newRow("only the first occurrence goes")
        << QByteArray(
               R"({"mark_all": ["a"], "mark": {}, "file": {"x": ["a", "c", "a"]}, "file_all": []})")
        << QStringList{}
        << QByteArray(R"({"mark_all": [], "mark": {}, "file": {"x": ["c", "a"]}, "file_all": []})");
    // The old list names a twice, yet a is one removed tag. It is taken once from [a, a], which
    // leaves [a]; a removal for each old entry would empty the list.
    QTest::newRow("a tag listed twice in the old list is removed once per list")
        << QByteArray(
               R"({"mark_all": ["a", "a"], "mark": {}, "file": {"x": ["a", "a"]}, "file_all": []})")
        << QStringList{}
        << QByteArray(R"({"mark_all": [], "mark": {}, "file": {"x": ["a"]}, "file_all": []})");
    // Save compares the stored list with the final rows, so a tag deleted and typed again looks
    // unchanged. Its `mark` entry and its files must not be touched on the way.
    QTest::newRow("deleted then added again: nothing lost")
        << QByteArray(
               R"({"mark_all": ["a"], "mark": {"a": ["x"]}, "file": {"x": ["a"]}, "file_all": ["x"]})")
        << QStringList{"a"}
        << QByteArray(
               R"({"mark_all": ["a"], "mark": {"a": ["x"]}, "file": {"x": ["a"]}, "file_all": ["x"]})");
    QTest::newRow("mark_all keeps its place, unknown members survive, mark order kept")
        << QByteArray(
               R"({"extra": 1, "file": {"x": ["b"]}, "mark": {"a": [], "b": [], "c": []}, "mark_all": ["a", "b", "c"], "file_all": []})")
        << QStringList{"c", "a", "新"}
        << QByteArray(
               R"({"extra": 1, "file": {"x": []}, "mark": {"a": [], "c": []}, "mark_all": ["c", "a", "\u65b0"], "file_all": []})");
    // Neither "A" nor "a" followed by U+3000 equals the row "a", so both are removed from x and
    // only the plain "a" stays. Folding case or trimming would keep the wrong tags.
    QTest::newRow("case and full-width space are different tags")
        << QByteArray(
               R"({"mark_all": ["A", "a　"], "mark": {}, "file": {"x": ["a", "A", "a　"]}, "file_all": []})")
        << QStringList{"a"}
        << QByteArray(R"({"mark_all": ["a"], "mark": {}, "file": {"x": ["a"]}, "file_all": []})");
    // `mark` and `file` are needed only when a tag has to be taken out. Here b is added and a
    // stays, so the save succeeds without them; badShapeLeavesTheDocument has the opposite case.
    QTest::newRow("nothing removed: mark and file missing")
        << QByteArray(R"({"mark_all": ["a"], "file_all": []})") << QStringList{"b", "a"}
        << QByteArray(R"({"mark_all": ["b", "a"], "file_all": []})");
    // With nothing to remove, values of the wrong type are neither refused nor replaced.
    QTest::newRow("nothing removed: mark and file of other types")
        << QByteArray(R"({"mark_all": ["a"], "mark": 1, "file": []})") << QStringList{"a"}
        << QByteArray(R"({"mark_all": ["a"], "mark": 1, "file": []})");
    QTest::newRow("nothing removed: a file's tags no list")
        << QByteArray(R"({"mark_all": ["a"], "mark": {}, "file": {"x": "a", "y": {}}})")
        << QStringList{"a", "c"}
        << QByteArray(R"({"mark_all": ["a", "c"], "mark": {}, "file": {"x": "a", "y": {}}})");
    // Removing a rewrites the lists around several unpaired surrogates, in keys, in tags and in an
    // unrelated member. If a conversion replaced them with another character, the row 0xD800 would
    // no longer equal the stored tag and the tag would be taken for a deleted one.
    QTest::newRow("a lone surrogate elsewhere is kept")
        << QByteArray(
               R"({"mark_all": ["a", "\ud800"], "mark": {"\udc00": ["\ud83d"]}, "file": {"x\udc00": ["a", "\ud800"]}, "note": "\udfff"})")
        << QStringList{QString(QChar(0xD800))}
        << QByteArray(
               R"({"mark_all": ["\ud800"], "mark": {"\udc00": ["\ud83d"]}, "file": {"x\udc00": ["\ud800"]}, "note": "\udfff"})");
    // Here the unpaired surrogate is the removed tag itself, so it must be matched both as a key
    // of `mark` and as an element of the list of x.
    QTest::newRow("a lone surrogate tag removed")
        << QByteArray(
               R"({"mark_all": ["\ud800", "a"], "mark": {"\ud800": []}, "file": {"x": ["\ud800", "a"]}})")
        << QStringList{"a"}
        << QByteArray(R"({"mark_all": ["a"], "mark": {}, "file": {"x": ["a"]}})");
    // Only strings are compared with the removed tag, so [1, a, null] becomes [1, null]. A number
    // inside `mark_all` is treated differently: it makes the save fail.
    QTest::newRow("non-string elements of a file list are left alone")
        << QByteArray(
               R"({"mark_all": ["a"], "mark": {}, "file": {"x": [1, "a", null]}, "file_all": []})")
        << QStringList{}
        << QByteArray(R"({"mark_all": [], "mark": {}, "file": {"x": [1, null]}, "file_all": []})");
}

void TagListTest::save() {
    QFETCH(QByteArray, doc);
    QFETCH(QStringList, rows);
    QFETCH(QByteArray, expected);
    QCOMPARE(saved(doc, rows), expected);
}

// While the dialog is open another program (a sync tool, a hand edit) may add a tag to `mark_all`
// and to a file. Save removes only what the user could have taken out.
void TagListTest::keepsTagsTheUserNeverSaw_data() {
    // A stored tag missing from `rows` is removed only if `known` holds it. If `known` lacks it
    // too, the user cannot have deleted it, and it is written after the rows.
    QTest::addColumn<QByteArray>("doc");    // as stored when Save runs
    QTest::addColumn<QStringList>("known"); // listed at opening, then each deleted tag
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QByteArray>("expected");

    // x is in neither `known` nor `rows`, so `mark_all` becomes the rows b, a and then x. Its
    // `mark` entry and its place in the list of y are left as they are.
    QTest::newRow("another program's tag stays, after the table's, on its files")
        << QByteArray(
               R"({"mark_all": ["a", "b", "x"], "mark": {"x": ["y"]}, "file": {"y": ["x", "a"]}, "file_all": []})")
        << QStringList{"b", "a"} << QStringList{"b", "a"}
        << QByteArray(
               R"({"mark_all": ["b", "a", "x"], "mark": {"x": ["y"]}, "file": {"y": ["x", "a"]}, "file_all": []})");
    // `known` holds a twice, once from the opening and once from the deletion. The repetition
    // changes nothing: a is removed once and the unseen x is appended after b.
    QTest::newRow("a tag the user deleted goes, the unseen one stays")
        << QByteArray(
               R"({"mark_all": ["a", "b", "x"], "mark": {"a": []}, "file": {"y": ["x", "a"]}, "file_all": []})")
        << QStringList{"b", "a", "a"} << QStringList{"b"}
        << QByteArray(
               R"({"mark_all": ["b", "x"], "mark": {}, "file": {"y": ["x"]}, "file_all": []})");
    QTest::newRow("listed at opening and gone from the table: removed")
        << QByteArray(R"({"mark_all": ["a", "b"], "mark": {}, "file": {"y": ["a", "b"]}})")
        << QStringList{"b", "a"} << QStringList{}
        << QByteArray(R"({"mark_all": [], "mark": {}, "file": {"y": []}})");
    // The user typed x and deleted it again, which puts it in `known`. The stored x came from
    // elsewhere, but the texts are equal, so it is removed from `mark_all` and from y.
    QTest::newRow("typed, then deleted, while another program added it too: removed")
        << QByteArray(R"({"mark_all": ["a", "x"], "mark": {}, "file": {"y": ["x"]}})")
        << QStringList{"a", "x"} << QStringList{"a"}
        << QByteArray(R"({"mark_all": ["a"], "mark": {}, "file": {"y": []}})");
    // x is not in `known`, but the table lists it. It takes its place from the table and must not
    // be appended a second time as an unseen tag.
    QTest::newRow("typed while another program added it too: listed once")
        << QByteArray(R"({"mark_all": ["a", "x"], "mark": {}, "file": {"y": ["x"]}})")
        << QStringList{"a"} << QStringList{"x", "a"}
        << QByteArray(R"({"mark_all": ["x", "a"], "mark": {}, "file": {"y": ["x"]}})");
    // The stored list is p, a, q, p. After the rows n, a come the unseen p and q in stored order,
    // and the second p is skipped.
    QTest::newRow("several unseen tags keep their stored order, each once")
        << QByteArray(R"({"mark_all": ["p", "a", "q", "p"], "mark": {}, "file": {}})")
        << QStringList{"a"} << QStringList{"n", "a"}
        << QByteArray(R"({"mark_all": ["n", "a", "p", "q"], "mark": {}, "file": {}})");
    // The row "gone" is written although the stored list no longer has it, because the rows decide
    // what is listed. Tag a is known and missing from the rows, so it leaves `mark_all` and y.
    QTest::newRow("known tags another program took out meanwhile stay out")
        << QByteArray(R"({"mark_all": ["a"], "mark": {}, "file": {"y": ["a"]}})")
        << QStringList{"gone", "a"} << QStringList{"gone"}
        << QByteArray(R"({"mark_all": ["gone"], "mark": {}, "file": {"y": []}})");
    // An empty `known` list is not the same as leaving the argument out. Here no stored tag may be
    // removed, while the two-argument call with empty rows removes them.
    QTest::newRow("nothing known, nothing shown: every stored tag stays")
        << QByteArray(R"({"mark_all": ["a", "b"], "mark": {}, "file": {"y": ["a"]}})")
        << QStringList{} << QStringList{}
        << QByteArray(R"({"mark_all": ["a", "b"], "mark": {}, "file": {"y": ["a"]}})");
}

void TagListTest::keepsTagsTheUserNeverSaw() {
    QFETCH(QByteArray, doc);
    QFETCH(QStringList, known);
    QFETCH(QStringList, rows);
    QFETCH(QByteArray, expected);
    JsonValue value = parse(doc);
    saveTagList(value, rows, known);
    QCOMPARE(QByteArray::fromStdString(storeText(value)), expected);
}

void TagListTest::badShapeLeavesTheDocument_data() {
    QTest::addColumn<QByteArray>("doc");
    // The test saves with empty rows, so where `mark_all` holds tags they are to be removed. That
    // is what makes the shape of `mark` and `file` matter in the rows further down.
    QTest::newRow("not an object") << QByteArray(R"([1])");
    QTest::newRow("mark_all missing") << QByteArray(R"({"mark": {}, "file": {}})");
    QTest::newRow("mark_all a number") << QByteArray(R"({"mark_all": 3, "mark": {}, "file": {}})");
    QTest::newRow("mark_all holds a number")
        << QByteArray(R"({"mark_all": ["a", 1], "mark": {}, "file": {}})");
    // Tag a has to be removed, so a missing `mark` is an error here, unlike in the save() row
    // where nothing is removed.
    QTest::newRow("mark missing") << QByteArray(R"({"mark_all": ["a"], "file": {"x": ["a"]}})");
    QTest::newRow("file an array") << QByteArray(R"({"mark_all": ["a"], "mark": {}, "file": []})");
    // The list of x comes first and would lose a. The bad entry y must be found before x is
    // changed, or the document would be left half saved.
    QTest::newRow("a file's list is an object, after a list that would change")
        << QByteArray(R"({"mark_all": ["a"], "mark": {"a": []}, "file": {"x": ["a"], "y": {}}})");
}

void TagListTest::badShapeLeavesTheDocument() {
    QFETCH(QByteArray, doc);
    JsonValue value = parse(doc);
    // The text is taken before the call, so the comparison at the end shows any change made before
    // the exception.
    const std::string before = storeText(value);
    try {
        saveTagList(value, {});
        QFAIL("a document of this shape must be refused");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::BadShape);
        QVERIFY(!e.reason().isEmpty());
    }
    // A refused save must leave the value exactly as it was, so that the caller still holds the
    // document it read.
    QCOMPARE(storeText(value), before);
}

void TagListTest::addsATypedTag_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TagAddition::Result>("result");
    QTest::addColumn<QStringList>("after"); // the new rows when added

    using R = TagAddition::Result;
    const QStringList rows{"c", "b", "a"};
    QTest::newRow("a new tag goes on top")
        << rows << "d" << R::Added << QStringList{"d", "c", "b", "a"};
    QTest::newRow("into an empty list") << QStringList{} << "t" << R::Added << QStringList{"t"};
    // A refused text gives back empty rows, not a copy of the old ones. A caller may take over
    // `rows` only when the result is Added.
    QTest::newRow("listed already") << rows << "b" << R::AlreadyListed << QStringList{};
    QTest::newRow("letter case makes another tag")
        << QStringList{"Tag"} << "tag" << R::Added << QStringList{"tag", "Tag"};
    QTest::newRow("empty") << rows << "" << R::Empty << QStringList{};
    QTest::newRow("a space inside") << rows << "a b" << R::HoldsSpace << QStringList{};
    // The text is not trimmed. If it were, "a " would become the listed a and the result would be
    // AlreadyListed.
    QTest::newRow("a space at the end of a listed tag")
        << rows << "a " << R::HoldsSpace << QStringList{};
    // Trimming first would leave nothing and give Empty. The blanks are tested as typed, so the
    // answer is HoldsSpace.
    QTest::newRow("blanks alone hold a space before they are empty")
        << rows << "   " << R::HoldsSpace << QStringList{};
    // Only the ASCII space is refused. QChar::isSpace would be the wrong test, since it is also
    // true for U+3000 here and for the tab in the next row.
    QTest::newRow("an ideographic space is no space, kept as typed")
        << rows << QStringLiteral("\u3000x\u3000") << R::Added
        << QStringList{QStringLiteral("\u3000x\u3000"), "c", "b", "a"};
    QTest::newRow("a tab is no space")
        << rows << "x\ty" << R::Added << QStringList{"x\ty", "c", "b", "a"};
    QTest::newRow("a comma is accepted")
        << rows << ",x," << R::Added << QStringList{",x,", "c", "b", "a"};
}

void TagListTest::addsATypedTag() {
    QFETCH(QStringList, rows);
    QFETCH(QString, text);
    QFETCH(TagAddition::Result, result);
    QFETCH(QStringList, after);
    const TagAddition added = addTag(rows, text);
    QCOMPARE(added.result, result);
    QCOMPARE(added.rows, after);
}

// Found by fuzzing: storing the new `mark_all` through operator[] could rehash the document's
// members, after which the removal of a deleted tag worked through dangling references to `mark`
// and `file`.
void TagListTest::savingTagsKeepsTheDocumentWhole() {
    // Both tags have a `mark` entry and file lists, so removing a has to work through `mark` and
    // `file` after the new `mark_all` is known. For x, [a, b, a] becomes [b, a]; y becomes empty.
    const QByteArray text = R"({"mark_all": ["a", "b"], "mark": {"a": ["x"], "b": ["y"]}, )"
                            R"("file": {"x": ["a", "b", "a"], "y": ["a"]}, "file_all": ["x"]})";
    const QByteArray expected = R"({"mark_all": ["b"], "mark": {"b": ["y"]}, )"
                                R"("file": {"x": ["b", "a"], "y": []}, "file_all": ["x"]})";
    JsonValue read = parse(text);
    // The copy goes through the same save, so a document built by copying is tested as well as one
    // built by the parser.
    JsonValue copy(read);
    saveTagList(read, {QStringLiteral("b")});
    QCOMPARE(written(read), expected);
    saveTagList(copy, {QStringLiteral("b")});
    QCOMPARE(written(copy), expected);
}

QTEST_APPLESS_MAIN(TagListTest)
#include "tst_tag_list.moc"
