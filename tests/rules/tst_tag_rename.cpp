// Renaming and merging tags: the check of the typed name, and the Save that carries each rename
// through `mark_all`, `mark` and every file's list before the cleanup of deleted tags.
#include "rules/TagRename.h"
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
// "a>b" is the rename of a to b.
QList<TagRename> renamesOf(const QStringList &pairs) {
    QList<TagRename> out;
    for (const QString &pair : pairs) {
        // Each pair needs a ">", because at(1) requires a second part. Tag names in these tables
        // therefore cannot contain that character themselves.
        const QStringList parts = pair.split(QLatin1Char('>'));
        // The order of the pairs is kept, which chains such as a>b, b>c depend on.
        out.append({parts.at(0), parts.at(1)});
    }
    return out;
}
// The three arguments are pasted in as raw JSON, so a row can also pass a value of the wrong type,
// such as "1" or "[]". `file_all` is the same in each document built here, so a save that changed
// it would fail the comparison.
QByteArray doc(const QByteArray &markAll, const QByteArray &mark, const QByteArray &file) {
    return "{\"mark_all\": " + markAll + ", \"mark\": " + mark + ", \"file\": " + file +
           ", \"file_all\": [\"x\"]}";
}
} // namespace

// Lets the enum travel through QVariant as a column of checksTheNewName_data.
Q_DECLARE_METATYPE(TagRenameCheck::Result)

class TagRenameTest : public QObject {
    Q_OBJECT
private slots:
    void checksTheNewName_data();
    void checksTheNewName();
    void save_data();
    void save();
    void badShapeLeavesTheDocument_data();
    void badShapeLeavesTheDocument();
    void tagsTheDialogNeverShowed_data();
    void tagsTheDialogNeverShowed();
};

void TagRenameTest::checksTheNewName_data() {
    QTest::addColumn<QStringList>("rows");
    // An index into `rows`, counted from 0 at the top: in c, b, a the index 1 means b.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TagRenameCheck::Result>("result");
    QTest::addColumn<QStringList>("after");

    using R = TagRenameCheck::Result;
    const QStringList rows{"c", "b", "a"};
    QTest::newRow("renamed in its place")
        << rows << 1 << "新" << R::Renamed << QStringList{"c", "新", "a"};
    // Renaming b to a removes row 1 and leaves the existing a where it is, so the name is listed
    // once: c, a.
    QTest::newRow("another tag's name is a merge")
        << rows << 1 << "a" << R::Merge << QStringList{"c", "a"};
    // The row's own name has to be told apart from another row's name. Taken for a merge, a would
    // be merged into itself and its row would disappear.
    QTest::newRow("its own name is listed already")
        << rows << 2 << "a" << R::AlreadyListed << QStringList{};
    QTest::newRow("letter case makes another name")
        << rows << 2 << "A" << R::Renamed << QStringList{"c", "b", "A"};
    QTest::newRow("empty") << rows << 0 << "" << R::Empty << QStringList{};
    // "b " is not trimmed to b, so it is refused for its space and does not become a merge with
    // the second row.
    QTest::newRow("a space, tested before the merge")
        << rows << 0 << "b " << R::HoldsSpace << QStringList{};
    QTest::newRow("blanks alone hold a space")
        << rows << 0 << "  " << R::HoldsSpace << QStringList{};
    // U+3000 is accepted as part of a name, as it is when a tag is added.
    QTest::newRow("an ideographic space is no space")
        << rows << 0 << QStringLiteral("\u3000c") << R::Renamed
        << QStringList{QStringLiteral("\u3000c"), "b", "a"};
}

void TagRenameTest::checksTheNewName() {
    QFETCH(QStringList, rows);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(TagRenameCheck::Result, result);
    QFETCH(QStringList, after);
    const TagRenameCheck checked = renameRow(rows, row, text);
    QCOMPARE(checked.result, result);
    // For a refused name the rows come back empty, so they may replace the table only after
    // Renamed or Merge.
    QCOMPARE(checked.rows, after);
}

void TagRenameTest::save_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("rows"); // the table at Save, top to bottom
    QTest::addColumn<QStringList>("renames");
    QTest::addColumn<QByteArray>("after");

    // The key a becomes c in its old place, so `mark` reads c, b while `mark_all` follows the
    // table with b, c. In y, [b, a] becomes [b, c].
    QTest::newRow("rename: the mark entry keeps its place, every file keeps the tag")
        << doc(R"(["a", "b"])", R"({"a": ["x"], "b": ["y"]})", R"({"x": ["a"], "y": ["b", "a"]})")
        << QStringList{"b", "c"} << QStringList{"a>c"}
        << doc(R"(["b", "c"])", R"({"c": ["x"], "b": ["y"]})", R"({"x": ["c"], "y": ["b", "c"]})");
    // The entry of b is [y, z] and that of a is [x, y]. Only x is new, which gives [y, z, x]. File
    // y had both tags and must end with one b, not two.
    QTest::newRow("merge: names appended to the target's entry, those there skipped")
        << doc(R"(["a", "b"])", R"({"a": ["x", "y"], "b": ["y", "z"]})",
               R"({"x": ["a"], "y": ["b", "a"], "z": ["b"]})")
        << QStringList{"b"} << QStringList{"a>b"}
        << doc(R"(["b"])", R"({"b": ["y", "z", "x"]})", R"({"x": ["b"], "y": ["b"], "z": ["b"]})");
    // In x, [a, c, b, a] would read b, c, b, b after the rename; only the first b is kept, which
    // leaves [b, c]. In y the b already stands before the renamed a, so the result is [c, b].
    QTest::newRow("a file list holding both names keeps the first place")
        << doc(R"(["a", "b", "c"])", "{}", R"({"x": ["a", "c", "b", "a"], "y": ["c", "b", "a"]})")
        << QStringList{"c", "b"} << QStringList{"a>b"}
        << doc(R"(["c", "b"])", "{}", R"({"x": ["b", "c"], "y": ["c", "b"]})");
    // The renames work one after the other: a becomes b, then b becomes c. Applied in the other
    // order they would leave b in the document.
    QTest::newRow("a chain ends with the last name everywhere")
        << doc(R"(["a"])", R"({"a": ["x"]})", R"({"x": ["a"]})") << QStringList{"c"}
        << QStringList{"a>b", "b>c"} << doc(R"(["c"])", R"({"c": ["x"]})", R"({"x": ["c"]})");
    // The first step moves the entry of a to b, where nothing is stored yet. The second finds an
    // entry for c and merges, so [y] gains x.
    QTest::newRow("a chain into a merge")
        << doc(R"(["a", "c"])", R"({"a": ["x"], "c": ["y"]})", R"({"x": ["a"], "y": ["c", "a"]})")
        << QStringList{"c"} << QStringList{"a>b", "b>c"}
        << doc(R"(["c"])", R"({"c": ["y", "x"]})", R"({"x": ["c"], "y": ["c"]})");
    // The document still says a, and the rename turns it into n. As n is not in the rows, the
    // cleanup then removes it from `mark` and x. Cleaning up first would have to look for a name
    // that is no longer in use.
    QTest::newRow("renamed then deleted: the tag is gone")
        << doc(R"(["a", "b"])", R"({"a": ["x"]})", R"({"x": ["a", "b"]})") << QStringList{"b"}
        << QStringList{"a>n"} << doc(R"(["b"])", "{}", R"({"x": ["b"]})");
    // The document never held t, so the rename finds nothing to change. The name n enters
    // `mark_all` through the rows and gets no `mark` entry.
    QTest::newRow("added then renamed: only the final name")
        << doc(R"(["a"])", R"({"a": ["x"]})", R"({"x": ["a"]})") << QStringList{"n", "a"}
        << QStringList{"t>n"} << doc(R"(["n", "a"])", R"({"a": ["x"]})", R"({"x": ["a"]})");
    // A tag without a `mark` entry is no error, and none is created for the new name.
    QTest::newRow("a missing mark entry: the files are renamed all the same")
        << doc(R"(["a"])", R"({"q": []})", R"({"x": ["a"], "y": []})") << QStringList{"b"}
        << QStringList{"a>b"} << doc(R"(["b"])", R"({"q": []})", R"({"x": ["b"], "y": []})");
    QTest::newRow("renamed away and back: nothing changes")
        << doc(R"(["a"])", R"({"a": ["x"]})", R"({"x": ["a"]})") << QStringList{"a"}
        << QStringList{"a>b", "b>a"} << doc(R"(["a"])", R"({"a": ["x"]})", R"({"x": ["a"]})");
    // The list of y holds b twice but no renamed tag, so its duplicate stays. Duplicates are
    // dropped only where a rename touches the list.
    QTest::newRow("non-string elements stay; an unrenamed list stays as it is")
        << doc(R"(["a", "b"])", "{}", R"({"x": [1, "a", null], "y": ["b", "b"]})")
        << QStringList{"b", "c"} << QStringList{"a>c"}
        << doc(R"(["b", "c"])", "{}", R"({"x": [1, "c", null], "y": ["b", "b"]})");
    // Without renames or removed tags nothing has to be read from `mark` or `file`, so their types
    // are not checked.
    QTest::newRow("no rename: mark and file may be anything")
        << doc(R"(["a"])", "1", "[]") << QStringList{"a"} << QStringList{}
        << doc(R"(["a"])", "1", "[]");
}

void TagRenameTest::save() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, renames);
    QFETCH(QByteArray, after);
    JsonValue value = parse(before);
    saveRenamedTagList(value, rows, renamesOf(renames));
    const QByteArray text = QByteArray::fromStdString(storeText(value));
    // The expected document is parsed and written again, so the spacing and escapes in the table
    // do not matter, while the order of members still does.
    QCOMPARE(text, QByteArray::fromStdString(storeText(parse(after))));
    QVERIFY(parse(text) == value);
}

void TagRenameTest::badShapeLeavesTheDocument_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("renames");
    QTest::newRow("mark a number") << doc(R"(["a"])", "1", R"({"x": ["a"]})") << QStringList{"a>b"};
    QTest::newRow("mark missing") << QByteArray(R"({"mark_all": ["a"], "file": {"x": ["a"]}})")
                                  << QStringList{"a>b"};
    QTest::newRow("file an array") << doc(R"(["a"])", "{}", "[]") << QStringList{"a>b"};
    QTest::newRow("file missing") << QByteArray(R"({"mark_all": ["a"], "mark": {}})")
                                  << QStringList{"a>b"};
    // x would change first and y is a string, so every list has to be checked before the first one
    // is written.
    QTest::newRow("a file's list a string, after one that would change")
        << doc(R"(["a"])", "{}", R"({"x": ["a"], "y": "a"})") << QStringList{"a>b"};
    // The number 2 under b cannot take the names of a, so this merge is refused.
    QTest::newRow("a merge into a mark entry that is no list")
        << doc(R"(["a", "b"])", R"({"a": ["x"], "b": 2})", R"({"x": ["a"]})") << QStringList{"a>b"};
    // The entry {} only moves from a to b in the first rename. It has to be merged when b>c meets
    // the list of c, so the check must follow the chain and not just look at the names as stored.
    QTest::newRow("a merge of a mark entry that is no list, reached through a chain")
        << doc(R"(["a", "c"])", R"({"a": {}, "c": []})", R"({"x": ["a"]})")
        << QStringList{"a>b", "b>c"};
    QTest::newRow("mark_all holds a number")
        << doc(R"(["a", 1])", "{}", R"({"x": ["a"]})") << QStringList{"a>b"};
}

void TagRenameTest::badShapeLeavesTheDocument() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, renames);
    JsonValue value = parse(before);
    const std::string text = storeText(value);
    try {
        // In the rows with the single rename a>b, the new name is also in the table. No tag is
        // left for the cleanup to remove, so a bad `mark` or `file` has to be refused by the
        // rename itself.
        saveRenamedTagList(value, {"b"}, renamesOf(renames));
        QFAIL("a document of this shape must be refused");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::BadShape);
        QVERIFY(!e.reason().isEmpty());
    }
    QCOMPARE(storeText(value), text);
}

void TagRenameTest::tagsTheDialogNeverShowed_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("renames");
    QTest::addColumn<QStringList>("known"); // the tags the dialog showed, and those it deleted
    QTest::addColumn<QByteArray>("after");
    // `known` holds a but not n. After the rename the stored tag is n, which must count as known
    // through a; otherwise it would be taken for another program's tag and kept.
    QTest::newRow("renamed then deleted: taken out under its new name")
        << doc(R"(["a", "b"])", R"({"a": ["x"]})", R"({"x": ["a", "b"]})") << QStringList{"b"}
        << QStringList{"a>n"} << QStringList{"a", "b"} << doc(R"(["b"])", "{}", R"({"x": ["b"]})");
    // z is neither known nor in the table, so it follows b and n in `mark_all` and keeps its
    // `mark` entry and its place in x.
    QTest::newRow("another program's tag stays beside a rename")
        << doc(R"(["a", "b", "z"])", R"({"a": ["x"], "z": ["x"]})", R"({"x": ["a", "z"]})")
        << QStringList{"b", "n"} << QStringList{"a>n"} << QStringList{"a", "b"}
        << doc(R"(["b", "n", "z"])", R"({"n": ["x"], "z": ["x"]})", R"({"x": ["n", "z"]})");
    // The merge leaves b alone in the table. a is gone through the rename, and the unseen z is
    // appended once.
    QTest::newRow("a merge into a shown tag")
        << doc(R"(["a", "b", "z"])", "{}", R"({"x": ["a"], "y": ["z"]})") << QStringList{"b"}
        << QStringList{"a>b"} << QStringList{"a", "b"}
        << doc(R"(["b", "z"])", "{}", R"({"x": ["b"], "y": ["z"]})");
}

void TagRenameTest::tagsTheDialogNeverShowed() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, renames);
    QFETCH(QStringList, known);
    QFETCH(QByteArray, after);
    JsonValue value = parse(before);
    saveRenamedTagList(value, rows, renamesOf(renames), known);
    QCOMPARE(QByteArray::fromStdString(storeText(value)),
             QByteArray::fromStdString(storeText(parse(after))));
}

// As for the tag list, no application object is needed here.
QTEST_APPLESS_MAIN(TagRenameTest)
#include "tst_tag_rename.moc"
