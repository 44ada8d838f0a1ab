// The rules of the folder window and the file tag editor that depend only on a document: splitting
// a listing, publishing on Save, one file's tags and path.
#include "rules/FileTags.h"
#include "rules/FolderSplit.h"
#include "rules/Publish.h"
#include "rules/TagSearch.h"
#include "store/StoreError.h"
#include "json/JsonParser.h"
#include "json/JsonWriter.h"

#include "DocumentText.h"
#include <QtTest>
#include <functional>

using namespace tagstore;
using jsonq::JsonValue;
using jsonq::parseJson;
using jsonq::storeText;

namespace {

using testdoc::parse;

QByteArray stored(const JsonValue &value) {
    return QByteArray::fromStdString(storeText(value));
}

// The text a rule's document is written as, checked to read back as the same document.
QByteArray storedAfterRule(const JsonValue &value) {
    const QByteArray text = stored(value);
    // QCOMPARE leaves its function with a bare return, which a function with a result does not
    // allow. The mismatch is therefore logged here and passed on through the returned text.
    if (!(parse(text) == value))
        qWarning("the document differs from a fresh parse of its text");
    // The substitute text equals none of the expected documents, so the caller's comparison fails.
    return parse(text) == value ? text : QByteArray("<differs from its own text>");
}

// Runs `change` on the parsed document and expects a BadShape that leaves it as it was.
void expectBadShape(const QByteArray &doc, const std::function<void(JsonValue &)> &change) {
    JsonValue value = parse(doc);
    // The snapshot is text rather than a copy of the value, so a change in the order of members
    // would show as well.
    const QByteArray before = stored(value);
    try {
        change(value);
        // Reached when the rule returned without throwing. QFAIL leaves just this helper, not the
        // slot that called it, so a caller should have nothing left to do after the call.
        QFAIL("a document of this shape must be refused");
    } catch (const StoreError &e) {
        // Other kinds of StoreError fail here, and an exception of another type is not caught at
        // all.
        QCOMPARE(e.kind(), StoreError::Kind::BadShape);
        QVERIFY(!e.reason().isEmpty());
    }
    QCOMPARE(stored(value), before);
}

} // namespace

// Checks of four rules that work on a parsed JSON document: splitListing reads it, while
// publishFiles, setFileTags and recordPath change it in place. The successful cases parse a text,
// apply the rule and compare the result, for the changing rules as written text, so that the order
// of members counts. The refusals go through expectBadShape, which also demands that a refused
// document is left untouched. Slots ending in _data supply the rows for their namesakes, and no
// state passes between slots.
class FolderRulesTest : public QObject {
    Q_OBJECT
private slots:
    void splitsAListing_data();
    void splitsAListing();
    void splitRefusesABadShape_data();
    void splitRefusesABadShape();
    void splitsALargeFolderAgainstALargeStore();

    void publishes_data();
    void publishes();
    void publishRefusesABadShape_data();
    void publishRefusesABadShape();

    void setsFileTags_data();
    void setsFileTags();
    void recordsPath_data();
    void recordsPath();
    void fileTagsRefuseABadShape_data();
    void fileTagsRefuseABadShape();
    void fileTagsKeepBrokenText_data();
    void fileTagsKeepBrokenText();
};

// A name is tagged when it is a key of "file", even with an empty list. The document columns need
// an explicit QByteArray, since a bare literal would be stored as a QString and not fit the
// column.
void FolderRulesTest::splitsAListing_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QStringList>("listing");
    QTest::addColumn<QStringList>("tagged");
    QTest::addColumn<QStringList>("untagged");

    // The keys run c, gone, a, h, so the tagged names come out as c, a, h; "gone" is dropped
    // because the folder does not list it. The others keep the listing's order: z, b, y.
    QTest::newRow("tagged in file key order, untagged in listing order")
        << QByteArray(R"({"file": {"c": [], "gone": ["x"], "a": ["t"], "h": []}})")
        << QStringList{"z", "a", "h", "b", "c", "y"} << QStringList{"c", "a", "h"}
        << QStringList{"z", "b", "y"};
    QTest::newRow("ten entries, three tagged")
        << QByteArray(R"({"mark_all": [], "file": {"e7": [], "e2": ["t"], "e9": ["t", "u"]}})")
        << QStringList{"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9"}
        << QStringList{"e7", "e2", "e9"} << QStringList{"e0", "e1", "e3", "e4", "e5", "e6", "e8"};
    QTest::newRow("empty folder") << QByteArray(R"({"file": {"a": []}})") << QStringList{}
                                  << QStringList{} << QStringList{};
    QTest::newRow("nothing tagged") << QByteArray(R"({"file": {}})") << QStringList{"b", "a"}
                                    << QStringList{} << QStringList{"b", "a"};
    QTest::newRow("letter case matters")
        << QByteArray(R"({"file": {"Read.md": [], "x.TXT": []}})")
        << QStringList{"read.md", "x.txt", "Read.md"} << QStringList{"Read.md"}
        << QStringList{"read.md", "x.txt"};
    // The bytes in the document are the UTF-8 form of the second name. The shorter name is a
    // prefix of it and must still count as untagged.
    QTest::newRow("hidden names and Chinese names")
        << QByteArray("{\"file\": {\".hidden\": [], \"\xe6\x96\x87\xe6\xa1\xa3\": []}}")
        << QStringList{"文档", ".hidden", "文"} << QStringList{".hidden", "文档"}
        << QStringList{"文"};
    // A name the file system gave with broken UTF-16 (a lone surrogate) turns into something else
    // in UTF-8; the key that something else spells is not that name.
    const QString broken = QString(QChar(0xd800)) + QStringLiteral(".txt");
    QTest::newRow("a name with broken UTF-16 matches no key")
        << "{\"file\": {\"" + broken.toUtf8() + "\": []}}" << QStringList{broken, "a"}
        << QStringList{} << QStringList{broken, "a"};
    // Counterpart to the row above: the name really holds U+FFFD, so it must match. Turning away
    // every name with that character would pass the row above but not this one. In the raw string
    // the escape is left for the JSON parser to decode.
    QTest::newRow("a replacement character is a character like any other")
        << QByteArray(R"({"file": {"\ufffd.txt": []}})")
        << QStringList{QStringLiteral("\ufffd.txt")} << QStringList{QStringLiteral("\ufffd.txt")}
        << QStringList{};
    // Membership depends on the keys alone, so a number or an object in place of a tag list is no
    // reason to refuse.
    QTest::newRow("the lists of file are not looked at")
        << QByteArray(R"({"file": {"a": 3, "b": {"x": 1}}})") << QStringList{"b", "a", "c"}
        << QStringList{"a", "b"} << QStringList{"c"};
}

void FolderRulesTest::splitsAListing() {
    QFETCH(QByteArray, doc);
    QFETCH(QStringList, listing);
    QFETCH(QStringList, tagged);
    QFETCH(QStringList, untagged);
    // Both lists are compared with their order, not as sets.
    const FolderSplit split = splitListing(parse(doc), listing);
    QCOMPARE(split.tagged, tagged);
    QCOMPARE(split.untagged, untagged);
}

void FolderRulesTest::splitRefusesABadShape_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::newRow("not an object") << QByteArray("[]");
    // "File" with a capital does not stand in for "file".
    QTest::newRow("file missing") << QByteArray(R"({"mark_all": [], "File": {}})");
    QTest::newRow("file an array") << QByteArray(R"({"file": ["a"]})");
}

void FolderRulesTest::splitRefusesABadShape() {
    QFETCH(QByteArray, doc);
    // The returned split is dropped; what counts is the exception and the unchanged document.
    expectBadShape(doc, [](JsonValue &v) { splitListing(v, {"a"}); });
}

// A quadratic split would take minutes here; this guards against one slipping in.
void FolderRulesTest::splitsALargeFolderAgainstALargeStore() {
    const int n = 100000;
    QStringList listing;
    jsonq::JsonObject files;
    for (int i = 0; i < n; ++i) {
        listing << QStringLiteral("f%1").arg(i);
        // The even names go in backwards: i = 0 inserts f99998 and i = 99998 inserts f0. Key order
        // is thus the reverse of listing order, which lets the checks below tell the two apart.
        if (i % 2 == 0)
            files.insert_or_assign(QStringLiteral("f%1").arg(n - 2 - i), jsonq::JsonArray());
    }
    jsonq::JsonObject doc;
    doc.insert_or_assign(QStringLiteral("file"), std::move(files));
    // The document is built in memory rather than parsed, and holds just the "file" member, which
    // is all the split needs.
    const FolderSplit split = splitListing(JsonValue(std::move(doc)), listing);
    QCOMPARE(split.tagged.size(), n / 2);
    QCOMPARE(split.untagged.size(), n / 2);
    // The first tagged name is the first key inserted, f99998, whereas the untagged names follow
    // the listing from f1 to f99999.
    QCOMPARE(split.tagged.first(), QStringLiteral("f%1").arg(n - 2));
    QCOMPARE(split.untagged.first(), QStringLiteral("f1"));
    QCOMPARE(split.untagged.last(), QStringLiteral("f%1").arg(n - 1));
}

// Publishing adds the file names to "file_all", once each, and appends each file's name to the
// "mark" entry of every tag in its list. "file" itself stays as it was.
void FolderRulesTest::publishes_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("new names after the previous ones, in file key order")
        << QByteArray(
               R"({"mark_all": [], "file_all": ["old"], "mark": {}, "file": {"b": [], "a": []}})")
        << QByteArray(
               R"({"mark_all": [], "file_all": ["old", "b", "a"], "mark": {}, "file": {"b": [], "a": []}})");
    // The former names x, a, x, y, a shrink to x, a, y, the first place of each being kept. Of the
    // files a, z, x just z is new and goes to the end.
    QTest::newRow("each name once, duplicates among the previous ones go too")
        << QByteArray(
               R"({"file_all": ["x", "a", "x", "y", "a"], "mark": {}, "file": {"a": [], "z": [], "x": []}})")
        << QByteArray(
               R"({"file_all": ["x", "a", "y", "z"], "mark": {}, "file": {"a": [], "z": [], "x": []}})");
    // Removing duplicates does not depend on there being files to publish. The "mark" entry stays
    // because it is filled from "file", not from "file_all".
    QTest::newRow("empty file keeps file_all, once each, and mark as it was")
        << QByteArray(
               R"({"mark_all": ["t"], "file_all": ["p", "p", "q"], "mark": {"t": ["p"]}, "file": {}})")
        << QByteArray(
               R"({"mark_all": ["t"], "file_all": ["p", "q"], "mark": {"t": ["p"]}, "file": {}})");
    // File a comes first with u, then t: u becomes [a] and t becomes [old, a]. File b then adds
    // itself to t, giving [old, a, b].
    QTest::newRow("appends to existing mark entries, by file order then list order")
        << QByteArray(
               R"({"file_all": [], "mark": {"t": ["old"], "u": []}, "file": {"a": ["u", "t"], "b": ["t"]}})")
        << QByteArray(
               R"({"file_all": ["a", "b"], "mark": {"t": ["old", "a", "b"], "u": ["a"]}, "file": {"a": ["u", "t"], "b": ["t"]}})");
    // Unlike "file_all", a "mark" entry is not freed of duplicates, so publishing the same
    // document twice appends the names twice.
    QTest::newRow("a name already in an entry is appended again")
        << QByteArray(R"({"file_all": ["a"], "mark": {"t": ["a"]}, "file": {"a": ["t"]}})")
        << QByteArray(R"({"file_all": ["a"], "mark": {"t": ["a", "a"]}, "file": {"a": ["t"]}})");
    QTest::newRow("a tag twice in a list appends twice")
        << QByteArray(R"({"file_all": [], "mark": {"t": []}, "file": {"a": ["t", "t"]}})")
        << QByteArray(
               R"({"file_all": ["a"], "mark": {"t": ["a", "a"]}, "file": {"a": ["t", "t"]}})");
    // The tag "new" stands in "mark_all" but has no "mark" entry, so it is passed over. The entry
    // "o" is no list, which does no harm as long as no file uses that tag.
    QTest::newRow("no mark entry is created; other entries and members stay in place")
        << QByteArray(
               R"({"file": {"a": ["new", "t"]}, "x": 1, "mark": {"o": 5, "t": []}, "file_all": [], "mark_all": ["new"]})")
        << QByteArray(
               R"({"file": {"a": ["new", "t"]}, "x": 1, "mark": {"o": 5, "t": ["a"]}, "file_all": ["a"], "mark_all": ["new"]})");
    QTest::newRow("non-string elements of a tag list are no tags")
        << QByteArray(R"({"file_all": [], "mark": {"t": []}, "file": {"a": [1, null, "t"]}})")
        << QByteArray(
               R"({"file_all": ["a"], "mark": {"t": ["a"]}, "file": {"a": [1, null, "t"]}})");
    // Just strings are compared for duplicates: the second "a" goes, while both 2s stay where they
    // are. Of the files b and a, b alone is new.
    QTest::newRow("entries of file_all that are no names stay, only names are kept once")
        << QByteArray(
               R"({"file_all": ["a", 2, null, "a", {"x": 1}, 2, [], "c"], "mark": {}, "file": {"b": [], "a": []}})")
        << QByteArray(
               R"({"file_all": ["a", 2, null, {"x": 1}, 2, [], "c", "b"], "mark": {}, "file": {"b": [], "a": []}})");
    // Enough files for the object's index: names found by position and names no file holds.
    QByteArray files;
    QByteArray missing;
    for (int i = 0; i < 12; ++i) {
        files += QByteArray(i ? ", " : "") + "\"f" + QByteArray::number(i) + "\": []";
        // f1 and f3 already stand in the former "file_all" of the row below, so they are left out
        // of the names expected to be appended.
        if (i != 1 && i != 3)
            missing += ", \"f" + QByteArray::number(i) + "\"";
    }
    // The former list f3, gone, f3, 7, f1, gone, f3 becomes f3, gone, 7, f1, followed by f0, f2
    // and f4 to f11. The collected names begin with their own comma, so they can follow "f1"
    // directly.
    QTest::newRow("many files: each name once, files and former names alike")
        << QByteArray(
               R"({"file_all": ["f3", "gone", "f3", 7, "f1", "gone", "f3"], "mark": {}, "file": {)" +
               files + "}}")
        << QByteArray(R"({"file_all": ["f3", "gone", 7, "f1")" + missing +
                      R"(], "mark": {}, "file": {)" + files + "}}");
    // Lone surrogates must work as names and as tags: the file is recognised as already listed,
    // and its tag finds the "mark" entry spelt with the same unit.
    QTest::newRow("names holding lone surrogates")
        << QByteArray(
               R"({"file_all": ["\ud800"], "mark": {"\udc00": []}, "file": {"\ud800": ["\udc00"], "x\udfff": []}})")
        << QByteArray(
               R"({"file_all": ["\ud800", "x\udfff"], "mark": {"\udc00": ["\ud800"]}, "file": {"\ud800": ["\udc00"], "x\udfff": []}})");
    QTest::newRow("Chinese names and tags")
        << QByteArray("{\"file_all\": [], \"mark\": {\"\xe6\xa0\x87\": []}, \"file\": "
                      "{\"\xe6\x96\x87\": [\"\xe6\xa0\x87\"]}}")
        << QByteArray(
               R"({"file_all": ["\u6587"], "mark": {"\u6807": ["\u6587"]}, "file": {"\u6587": ["\u6807"]}})");
}

void FolderRulesTest::publishes() {
    QFETCH(QByteArray, doc);
    QFETCH(QByteArray, expected);
    JsonValue value = parse(doc);
    // The rule changes the value in place, so the comparison below sees the whole document,
    // including members that had to stay as they were.
    publishFiles(value);
    QCOMPARE(storedAfterRule(value), expected);
}

// All three members must be present and of the right type, even where the rule would have nothing
// to put into them.
void FolderRulesTest::publishRefusesABadShape_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::newRow("not an object") << QByteArray(R"(["file"])");
    QTest::newRow("file missing") << QByteArray(R"({"file_all": [], "mark": {}})");
    QTest::newRow("file_all missing") << QByteArray(R"({"mark": {}, "file": {"a": []}})");
    QTest::newRow("mark missing") << QByteArray(R"({"file_all": [], "file": {"a": []}})");
    QTest::newRow("file an array") << QByteArray(R"({"file_all": [], "mark": {}, "file": []})");
    QTest::newRow("file_all an object")
        << QByteArray(R"({"file_all": {}, "mark": {}, "file": {"a": []}})");
    // "file" is empty, so no entry of "mark" would be used, and the wrong type is refused all the
    // same.
    QTest::newRow("mark an array") << QByteArray(R"({"file_all": [], "mark": [], "file": {}})");
    // File a is in order and would already have added its name to t when b turns out to be wrong.
    // Since a refused document must be unchanged, no effect of a may be left behind.
    QTest::newRow("a later tag list is no list")
        << QByteArray(R"({"file_all": [], "mark": {"t": []}, "file": {"a": ["t"], "b": "t"}})");
    // Here the fault lies in "mark": u is an object, and it is reached after t would have received
    // its name. An unused entry of the wrong type is accepted, as the publishing rows show.
    QTest::newRow("a used mark entry is no list, after one that would change") << QByteArray(
        R"({"file_all": [], "mark": {"t": [], "u": {}}, "file": {"a": ["t"], "b": ["u"]}})");
}

void FolderRulesTest::publishRefusesABadShape() {
    QFETCH(QByteArray, doc);
    expectBadShape(doc, [](JsonValue &v) { publishFiles(v); });
}

// Setting tags touches the one entry under "file"; the lists that publishing fills wait until
// then.
void FolderRulesTest::setsFileTags_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("a new name goes to the end")
        << QByteArray(R"({"mark_all": ["t"], "file_all": [], "mark": {}, "file": {"a": ["t"]}})")
        << "b" << QStringList{"t", "u"}
        << QByteArray(
               R"({"mark_all": ["t"], "file_all": [], "mark": {}, "file": {"a": ["t"], "b": ["t", "u"]}})");
    QTest::newRow("an existing name keeps its place, its whole list replaced")
        << QByteArray(R"({"file": {"a": ["x", "y"], "b": ["z"]}, "mark_all": []})") << "a"
        << QStringList{"y"} << QByteArray(R"({"file": {"a": ["y"], "b": ["z"]}, "mark_all": []})");
    // The name must remain as a key, since the split counts a file with an empty list as tagged.
    // Dropping the key would move the file to the untagged side.
    QTest::newRow("an empty list keeps the name")
        << QByteArray(R"({"file": {"a": ["x"]}})") << "a" << QStringList{}
        << QByteArray(R"({"file": {"a": []}})");
    QTest::newRow("tags are not checked against mark_all, file_all and mark untouched")
        << QByteArray(R"({"mark_all": ["t"], "file_all": ["q"], "mark": {"t": ["q"]}, "file": {}})")
        << "文件 1.txt" << QStringList{"无", "t"}
        << QByteArray(
               R"({"mark_all": ["t"], "file_all": ["q"], "mark": {"t": ["q"]}, "file": {"\u6587\u4ef6 1.txt": ["\u65e0", "t"]}})");
    // The old value's type does not matter, because the whole value is replaced: 3 becomes a list
    // and the key keeps its place before b.
    QTest::newRow("a value of another type is replaced in place")
        << QByteArray(R"({"file": {"a": 3, "b": []}})") << "a" << QStringList{"t"}
        << QByteArray(R"({"file": {"a": ["t"], "b": []}})");
}

void FolderRulesTest::setsFileTags() {
    QFETCH(QByteArray, doc);
    QFETCH(QString, name);
    QFETCH(QStringList, tags);
    QFETCH(QByteArray, expected);
    JsonValue value = parse(doc);
    setFileTags(value, name, tags);
    QCOMPARE(storedAfterRule(value), expected);
}

// A path document is one flat object from file name to path, without a "file" member. The path is
// the folder, a slash and the name, joined without any tidying.
void FolderRulesTest::recordsPath_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("a new name goes to the end")
        << QByteArray(R"({"x": "/d/x"})") << "a b.txt"
        << "/home/u/My Files"
        << QByteArray(R"({"x": "/d/x", "a b.txt": "/home/u/My Files/a b.txt"})");
    QTest::newRow("a second folder replaces the first, in place")
        << QByteArray(R"({"a": "/one/a", "b": "/one/b"})") << "a"
        << "/two" << QByteArray(R"({"a": "/two/a", "b": "/one/b"})");
    QTest::newRow("a root folder gives two slashes") << QByteArray("{}") << "a"
                                                     << "C:/" << QByteArray(R"({"a": "C://a"})");
    // The folder's single backslash is kept as a character and appears doubled in the expected
    // text because JSON escapes it. The joining slash is still a forward one.
    QTest::newRow("joined as it is, backslashes and Chinese included")
        << QByteArray("{}") << "标签"
        << "D:\\文件" << QByteArray(R"({"\u6807\u7b7e": "D:\\\u6587\u4ef6/\u6807\u7b7e"})");
    // U+1F600 is the pair D83D DE00 in UTF-16 and is written as two escapes, in the key and in the
    // path alike.
    QTest::newRow("a character beyond U+FFFF, a valid pair")
        << QByteArray("{}") << QStringLiteral("\U0001F600.txt") << "C:/d"
        << QByteArray(R"({"\ud83d\ude00.txt": "C:/d/\ud83d\ude00.txt"})");
    // With no folder the slash remains, which gives /a.
    QTest::newRow("an empty folder") << QByteArray("{}") << "a"
                                     << "" << QByteArray(R"({"a": "/a"})");
}

void FolderRulesTest::recordsPath() {
    QFETCH(QByteArray, doc);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QByteArray, expected);
    JsonValue value = parse(doc);
    recordPath(value, name, folder);
    QCOMPARE(storedAfterRule(value), expected);
}

void FolderRulesTest::fileTagsRefuseABadShape_data() {
    QTest::addColumn<QByteArray>("doc");
    // Picks the rule under test: true for recordPath, false for setFileTags.
    QTest::addColumn<bool>("pathDocument");
    QTest::newRow("tag document not an object") << QByteArray("[]") << false;
    QTest::newRow("file missing") << QByteArray(R"({"mark_all": []})") << false;
    QTest::newRow("file an array") << QByteArray(R"({"file": []})") << false;
    QTest::newRow("file a string") << QByteArray(R"({"file": "a"})") << false;
    QTest::newRow("path document an array") << QByteArray(R"(["a"])") << true;
    QTest::newRow("path document a string") << QByteArray(R"("a")") << true;
}

void FolderRulesTest::fileTagsRefuseABadShape() {
    QFETCH(QByteArray, doc);
    QFETCH(bool, pathDocument);
    // The arguments are ordinary ones in both branches, so the shape of the document is the one
    // reason left to refuse.
    if (pathDocument)
        expectBadShape(doc, [](JsonValue &v) { recordPath(v, "a", "/f"); });
    else
        expectBadShape(doc, [](JsonValue &v) { setFileTags(v, "a", {"t"}); });
}

// A file name Windows allows may hold a lone surrogate: it is stored as that very unit, so the
// file is found again under its own name.
void FolderRulesTest::fileTagsKeepBrokenText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("pathDocument");
    // These are the two halves of U+1F600. Alone or in the wrong order they are not valid UTF-16,
    // and a detour through UTF-8 would not preserve them.
    const QString high = QString(QChar(0xD83D));
    const QString low = QString(QChar(0xDE00));
    QTest::newRow("name with a lone high surrogate")
        << "a" + high + ".txt" << QStringList{"t"} << "C:/d" << false;
    // The high half is the last unit, so there is no following unit to look at when checking for a
    // pair. The empty tag list also has to come back as a list, not as a missing entry.
    QTest::newRow("name ending in a high surrogate")
        << "a" + high << QStringList{} << "C:/d" << false;
    QTest::newRow("name with a lone low surrogate, path document")
        << low + "a.txt" << QStringList{} << "C:/d" << true;
    // Both halves are present but low comes before high, so they must stay two separate units and
    // not be joined into one character.
    QTest::newRow("pair in the wrong order") << low + high << QStringList{} << "C:/d" << true;
    QTest::newRow("folder with a lone surrogate")
        << "a.txt" << QStringList{} << "C:/d" + high + "/e" << true;
    QTest::newRow("tag with a lone surrogate")
        << "a.txt" << QStringList{"t", high} << "C:/d" << false;
}

void FolderRulesTest::fileTagsKeepBrokenText() {
    QFETCH(QString, name);
    QFETCH(QStringList, tags);
    QFETCH(QString, folder);
    QFETCH(bool, pathDocument);
    // The document already holds an entry for x, so the new name is added beside another one. Rows
    // for a path document leave the tags column unused, and the others leave the folder unused.
    JsonValue value = parse(pathDocument ? R"({"x": "/d/x"})" : R"({"file": {"x": []}})");
    if (pathDocument)
        recordPath(value, name, folder);
    else
        setFileTags(value, name, tags);
    // Read back from the written text, the name and what was stored under it are unchanged.
    const QByteArray text = stored(value);
    const JsonValue reread = parse(text);
    // Comparing with an optional keeps a name that was not found apart from one stored with an
    // empty value.
    if (pathDocument)
        QCOMPARE(storedPath(reread, name), std::optional<QString>(folder + "/" + name));
    else
        QCOMPARE(fileTags(reread, name), std::optional<QStringList>(tags));
    // Writing what was read back must give the same bytes, so repeated loading and saving does not
    // alter such names.
    QCOMPARE(stored(reread), text);
}

// No application object is created, which suits rules that work on values in memory alone.
QTEST_APPLESS_MAIN(FolderRulesTest)
#include "tst_folder_rules.moc"
