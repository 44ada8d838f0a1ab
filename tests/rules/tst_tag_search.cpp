// The lookups of the search window: published names, one file's tags, the tag search, stored paths
// and the tag selection.
#include "rules/TagSearch.h"
#include "store/StoreError.h"
#include "json/JsonParser.h"

#include <QtTest>
#include <optional>

using namespace tagstore;
using jsonq::JsonValue;
using jsonq::parseJson;

// Lets the optional list be a table column, so that fileTags can expect "no entry" and "an empty
// list" as different values.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

JsonValue doc(const QByteArray &text) {
    // The view is given its length, so the parser does not depend on a terminating zero. The cast
    // is needed because QByteArray counts with a signed type.
    return parseJson(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

// The kind of StoreError `rule` threw; nothing when it returned normally.
template <typename Rule> std::optional<StoreError::Kind> thrownKind(Rule rule) {
    // Only StoreError is caught. Any other exception leaves this function and is not mistaken for
    // a refusal.
    try {
        rule();
    } catch (const StoreError &e) {
        return e.kind();
    }
    return std::nullopt;
}

} // namespace

// Several slots have the name of the function they test. Inside the class the slot hides that
// function, so the calls are written with a leading `::`, which finds the tagstore function
// through the using directive at file scope.
class TagSearchTest : public QObject {
    Q_OBJECT
private slots:
    void publishedNames_data();
    void publishedNames();
    void fileTags_data();
    void fileTags();
    void filesWithTags_data();
    void filesWithTags();
    void damagedDocumentsFail_data();
    void damagedDocumentsFail();
    void storedPath_data();
    void storedPath();
    void selectingATag_data();
    void selectingATag();
    void unselectingATag_data();
    void unselectingATag();
};

void TagSearchTest::publishedNames_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty") << QByteArray(
                                  R"({"mark_all": [], "file_all": [], "mark": {}, "file": {}})")
                           << QStringList();
    // b.txt comes back twice and before a.txt: the lookup neither sorts nor removes duplicates.
    QTest::newRow("stored order, duplicates kept")
        << QByteArray(R"({"file_all": ["b.txt", "a.txt", "b.txt"], "file": {"a.txt": []}})")
        << QStringList{"b.txt", "a.txt", "b.txt"};
    // The escapes must arrive as the characters 标签, and the spaces inside both names are part of
    // them.
    QTest::newRow("escaped Chinese and spaces")
        << QByteArray(R"({"file_all": ["\u6807\u7b7e 1.doc", "x y"]})")
        << QStringList{QStringLiteral("标签 1.doc"), "x y"};
    // other.txt has tags but is not in `file_all`, so it is not returned.
    QTest::newRow("keys of file are not consulted")
        << QByteArray(R"({"file_all": ["only.txt"], "file": {"other.txt": ["A"]}})")
        << QStringList{"only.txt"};
}

void TagSearchTest::publishedNames() {
    QFETCH(QByteArray, document);
    QFETCH(QStringList, names);
    QCOMPARE(::publishedNames(doc(document)), names);
}

void TagSearchTest::fileTags_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QStringList>>("tags");
    // The keys a.txt and A.TXT differ only in case and carry different tags, so a lookup that
    // ignored case would return the wrong list.
    const QByteArray files =
        R"({"file": {"a.txt": ["B", "A", "B"], "empty.txt": [], "A.TXT": ["upper"]}})";
    QTest::newRow("stored order, repetitions kept")
        << files << "a.txt" << std::optional<QStringList>(QStringList{"B", "A", "B"});
    // A file without tags gives an optional that holds an empty list. A name that is not a key
    // gives an empty optional, as in the next row.
    QTest::newRow("empty list is a list")
        << files << "empty.txt" << std::optional<QStringList>(QStringList());
    QTest::newRow("not a key") << files << "b.txt" << std::optional<QStringList>();
    QTest::newRow("names compared exactly")
        << files << "A.TXT" << std::optional<QStringList>(QStringList{"upper"});
    QTest::newRow("no case folding") << files << "Empty.txt" << std::optional<QStringList>();
    QTest::newRow("file_all is not consulted")
        << QByteArray(R"({"file_all": ["x.txt"], "file": {}})") << "x.txt"
        << std::optional<QStringList>();
    // The later ["new"] replaces ["old"], although another key stands between the two.
    QTest::newRow("key given twice: last value")
        << QByteArray(R"({"file": {"a.txt": ["old"], "b": [], "a.txt": ["new"]}})") << "a.txt"
        << std::optional<QStringList>(QStringList{"new"});
    // The number and the null are skipped and A, B are returned. In `file_all` a number among the
    // names is an error instead, as damagedDocumentsFail_data shows.
    QTest::newRow("non-string elements are no tags")
        << QByteArray(R"({"file": {"a.txt": ["A", 1, null, "B"]}})") << "a.txt"
        << std::optional<QStringList>(QStringList{"A", "B"});
    QTest::newRow("Chinese name and tags")
        << QByteArray(R"({"file": {"\u6587\u4ef6.txt": ["\u6807\u7b7e"]}})")
        << QStringLiteral("文件.txt") << std::optional<QStringList>(QStringList{"标签"});
    // The neighbouring key "x" is a trap: if the unpaired surrogate were dropped from the name,
    // the lookup would return "no".
    QTest::newRow("name holding a lone surrogate")
        << QByteArray(R"({"file": {"x\udc00": ["\ud800"], "x": ["no"]}})")
        << QStringLiteral("x") + QChar(0xDC00)
        << std::optional<QStringList>(QStringList{QString(QChar(0xD800))});
    // The two escapes form one character, U+1F600, which a QString stores as two code units. Key
    // and tag must both come out as that pair.
    QTest::newRow("character above U+FFFF")
        << QByteArray(R"({"file": {"\ud83d\ude00": ["\ud83d\ude00"]}})")
        << QStringLiteral("\U0001F600") << std::optional<QStringList>(QStringList{"\U0001F600"});
}

void TagSearchTest::fileTags() {
    QFETCH(QByteArray, document);
    QFETCH(QString, name);
    QFETCH(std::optional<QStringList>, tags);
    QCOMPARE(::fileTags(doc(document), name), tags);
}

void TagSearchTest::filesWithTags_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QStringList>("found");
    // The keys are deliberately not in alphabetical order, so a sorted result would fail the rows
    // that expect document order.
    const QByteArray files = R"({"mark_all": ["A", "B", "C"], "file_all": [], "mark": {},
        "file": {"z.txt": ["B", "A"], "a-only.txt": ["A"], "empty.txt": [],
                 "abc.txt": ["C", "B", "A"], "b-only.txt": ["B"], "twice.txt": ["A", "A", "B"]}})";
    // A file must hold every wanted tag. a-only.txt and b-only.txt have one of the two and are
    // left out, while twice.txt counts in spite of its repeated A.
    QTest::newRow("A and B, in document order")
        << files << QStringList{"A", "B"} << QStringList{"z.txt", "abc.txt", "twice.txt"};
    QTest::newRow("selection order does not matter")
        << files << QStringList{"B", "A"} << QStringList{"z.txt", "abc.txt", "twice.txt"};
    QTest::newRow("one tag") << files << QStringList{"A"}
                             << QStringList{"z.txt", "a-only.txt", "abc.txt", "twice.txt"};
    // With no tag wanted there is no condition to fail, so even empty.txt is found.
    QTest::newRow("nothing selected lists every key, empty lists included")
        << files << QStringList()
        << QStringList{"z.txt", "a-only.txt", "empty.txt", "abc.txt", "b-only.txt", "twice.txt"};
    QTest::newRow("all three") << files << QStringList{"A", "B", "C"} << QStringList{"abc.txt"};
    // abc.txt holds C once and still matches C, C. Comparing the number of matches with the number
    // of wanted tags would lose it.
    QTest::newRow("repeated wanted tag")
        << files << QStringList{"C", "C"} << QStringList{"abc.txt"};
    // A tag that no file holds gives an empty result, not an error.
    QTest::newRow("unknown tag") << files << QStringList{"D"} << QStringList();
    QTest::newRow("case-sensitive") << files << QStringList{"a"} << QStringList();
    // AB is not found in files that hold A and B: a wanted tag has to equal a whole element.
    QTest::newRow("whole texts only") << files << QStringList{"AB"} << QStringList();
    QTest::newRow("fresh document, nothing selected")
        << QByteArray(R"({"mark_all": [], "file_all": [], "mark": {}, "file": {}})")
        << QStringList() << QStringList();
    // gone.txt is listed for A under `mark` and in `file_all`, but only `file` decides, so new.txt
    // is the only match.
    QTest::newRow("file_all and mark are not consulted")
        << QByteArray(R"({"file_all": ["gone.txt"], "mark": {"A": ["gone.txt"]},
                          "file": {"new.txt": ["A"]}})")
        << QStringList{"A"} << QStringList{"new.txt"};
    QTest::newRow("works without mark_all, file_all or mark")
        << QByteArray(R"({"file": {"x": ["A"]}})") << QStringList{"A"} << QStringList{"x"};
    // The repeated key a keeps its first position and is listed once, before b.
    QTest::newRow("key given twice: first place, last value")
        << QByteArray(R"({"file": {"a": ["A"], "b": ["A"], "a": ["B"]}})") << QStringList()
        << QStringList{"a", "b"};
    // The last list of a is [B], which replaced [A]. Only b still holds the wanted tag.
    QTest::newRow("key given twice: the last list decides")
        << QByteArray(R"({"file": {"a": ["A"], "b": ["A"], "a": ["B"]}})") << QStringList{"A"}
        << QStringList{"b"};
    QTest::newRow("Chinese tags") << QByteArray(
                                         R"({"file": {"x": ["\u6807\u7b7e"], "y": ["\u6807"]}})")
                                  << QStringList{QStringLiteral("标签")} << QStringList{"x"};
    // The A inside an object or a nested array is no tag. x matches through its plain string, and
    // y, whose only element is an array, does not match.
    QTest::newRow("non-string elements are skipped")
        << QByteArray(R"({"file": {"x": [1, "A", {"A": 1}], "y": [["A"]]}})") << QStringList{"A"}
        << QStringList{"x"};
    // The empty text is a tag like any other here and matches only x. It must not be confused with
    // an empty selection, which would list both files.
    QTest::newRow("empty tag text") << QByteArray(R"({"file": {"x": [""], "y": ["A"]}})")
                                    << QStringList{""} << QStringList{"x"};
    // The names have to come back with their unpaired code units intact, since they are what a
    // later lookup by name would use.
    QTest::newRow("a name holding a lone surrogate")
        << QByteArray(R"({"file": {"a\ud800.txt": ["A"], "b\udc00": ["B"], "\ud83d": ["A"]}})")
        << QStringList{"A"}
        << QStringList{QStringLiteral("a") + QChar(0xD800) + QStringLiteral(".txt"),
                       QString(QChar(0xD83D))};
    // The tag of y starts with the same code unit as the wanted one. Only whole tags are compared,
    // so y is not a match.
    QTest::newRow("a lone surrogate tag, not the pair it starts")
        << QByteArray(R"({"file": {"x": ["\ud83d"], "y": ["\ud83d\ude00"]}})")
        << QStringList{QString(QChar(0xD83D))} << QStringList{"x"};
}

void TagSearchTest::filesWithTags() {
    QFETCH(QByteArray, document);
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, found);
    QCOMPARE(::filesWithTags(doc(document), wanted), found);
}

// Every lookup refuses a document that lacks what it needs, with a reason rather than a crash.
void TagSearchTest::damagedDocumentsFail_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("rule");
    // It has `mark_all` but neither `file_all` nor `file`, so it serves for the missing member of
    // three different lookups.
    const QByteArray noMembers = R"({"mark_all": []})";
    QTest::newRow("publishedNames, no file_all") << noMembers << "publishedNames";
    QTest::newRow("publishedNames, file_all an object")
        << QByteArray(R"({"file_all": {}})") << "publishedNames";
    // One bad element refuses the whole list; the valid "a" is not returned alone.
    QTest::newRow("publishedNames, a number among the names")
        << QByteArray(R"({"file_all": ["a", 1]})") << "publishedNames";
    QTest::newRow("publishedNames, document an array") << QByteArray("[]") << "publishedNames";
    QTest::newRow("fileTags, no file") << noMembers << "fileTags";
    QTest::newRow("fileTags, file an array") << QByteArray(R"({"file": []})") << "fileTags";
    QTest::newRow("fileTags, the entry is no list")
        << QByteArray(R"({"file": {"a.txt": "A"}})") << "fileTags";
    QTest::newRow("fileTags, document a string") << QByteArray(R"("x")") << "fileTags";
    QTest::newRow("filesWithTags, no file") << noMembers << "filesWithTags";
    QTest::newRow("filesWithTags, file a string")
        << QByteArray(R"({"file": "x"})") << "filesWithTags";
    // "ok" already matches when the null entry is reached. The search must fail as a whole and not
    // return the part found so far.
    QTest::newRow("filesWithTags, a damaged entry after a match")
        << QByteArray(R"({"file": {"ok": ["A"], "bad": null}})") << "filesWithTags";
    QTest::newRow("filesWithTags, a damaged entry with nothing selected")
        << QByteArray(R"({"file": {"bad": {"A": 1}}})") << "filesWithTags";
    // storedPath reads its names from the top level, so the document itself must be an object. A
    // single value of the wrong type is no error there, as the storedPath rows show.
    QTest::newRow("storedPath, document an array") << QByteArray(R"(["a"])") << "storedPath";
}

void TagSearchTest::damagedDocumentsFail() {
    QFETCH(QByteArray, document);
    QFETCH(QString, rule);
    // The document is parsed outside thrownKind, so an exception from parsing cannot pass for the
    // refusal of a lookup.
    const JsonValue value = doc(document);
    std::optional<StoreError::Kind> kind;
    // The text in the column picks the call. Any name without a branch of its own falls through to
    // storedPath, so a new lookup needs its branch here.
    if (rule == "publishedNames")
        kind = thrownKind([&] { ::publishedNames(value); });
    else if (rule == "fileTags")
        kind = thrownKind([&] { ::fileTags(value, QStringLiteral("a.txt")); });
    else if (rule == "filesWithTags")
        kind = thrownKind([&] { ::filesWithTags(value, QStringList{"A"}); });
    else
        kind = thrownKind([&] { ::storedPath(value, QStringLiteral("a")); });
    // This check has to come first: reading `*kind` from an empty optional is undefined, and
    // QVERIFY2 leaves the function when it fails.
    QVERIFY2(kind.has_value(), "no StoreError thrown");
    QCOMPARE(*kind, StoreError::Kind::BadShape);
}

void TagSearchTest::storedPath_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path"); // null: no path
    // The names are the top-level keys of this document, with no `file` member around them. The 5
    // under "n" stands for an entry that is no path.
    const QByteArray paths = R"({"a.txt": "C:/data/a.txt", "b c.txt": "/home/u/my docs/b c.txt",
        "\u6587\u4ef6": "D:/\u8d44\u6599/\u6587\u4ef6", "n": 5, "A.TXT": "upper"})";
    QTest::newRow("stored as written") << paths << "a.txt"
                                       << "C:/data/a.txt";
    QTest::newRow("spaces kept") << paths << "b c.txt"
                                 << "/home/u/my docs/b c.txt";
    // Both the key and the path are escaped in the document and must come out as readable
    // characters.
    QTest::newRow("Chinese") << paths << QStringLiteral("文件") << QStringLiteral("D:/资料/文件");
    QTest::newRow("no entry") << paths << "x.txt" << QString();
    // The document has a.txt and A.TXT, but a.TXT equals neither of them.
    QTest::newRow("names compared exactly") << paths << "a.TXT" << QString();
    // A value that is no string is treated like a missing entry: the result is empty and nothing
    // is thrown.
    QTest::newRow("value not a string") << paths << "n" << QString();
    QTest::newRow("empty document") << QByteArray("{}") << "a.txt" << QString();
    // The text means that no file met the search. It is not a key of the document, so looking it
    // up gives no path.
    QTest::newRow("the no-result text is no name")
        << paths << QStringLiteral("未搜索到满足要求的文件！") << QString();
}

void TagSearchTest::storedPath() {
    QFETCH(QByteArray, document);
    QFETCH(QString, name);
    QFETCH(QString, path);
    const std::optional<QString> stored = ::storedPath(doc(document), name);
    // A null QString in the column stands for "no path". An empty but non-null text would still
    // count as a path, so the two cases stay distinct.
    QCOMPARE(stored.has_value(), !path.isNull());
    // The optional is read only when it holds a path; for the rows without one, the check above is
    // the whole test.
    if (stored)
        QCOMPARE(*stored, path);
}

void TagSearchTest::selectingATag_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("first") << QStringList() << "A" << QStringList{"A"};
    // The new tag goes to the end, so the selection keeps the order of the clicks.
    QTest::newRow("appended at the end")
        << QStringList{"B", "A"} << "C" << QStringList{"B", "A", "C"};
    // Selecting B again neither adds it twice nor moves it to the end.
    QTest::newRow("already selected") << QStringList{"B", "A"} << "B" << QStringList{"B", "A"};
    QTest::newRow("case matters") << QStringList{"a"} << "A" << QStringList{"a", "A"};
    // AB contains A but is another tag, so A is added. A search for part of a text would wrongly
    // find it selected.
    QTest::newRow("whole texts only") << QStringList{"AB"} << "A" << QStringList{"AB", "A"};
}

void TagSearchTest::selectingATag() {
    QFETCH(QStringList, selected);
    QFETCH(QString, clicked);
    QFETCH(QStringList, after);
    // The new selection is the return value, so it is compared here and not `selected`.
    QCOMPARE(withTagSelected(selected, clicked), after);
}

void TagSearchTest::unselectingATag_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("the only one") << QStringList{"A"} << "A" << QStringList();
    // Only B is taken out, and A, C, D close up without changing places.
    QTest::newRow("others keep their order")
        << QStringList{"A", "B", "C", "D"} << "B" << QStringList{"A", "C", "D"};
    // From A, B, A the first A is removed, which leaves B, A. Selecting never adds a tag twice,
    // but a list that holds one twice loses one per call.
    QTest::newRow("first match only") << QStringList{"A", "B", "A"} << "A" << QStringList{"B", "A"};
    // A text that is not in the list leaves it unchanged, and case counts here as it does when
    // selecting.
    QTest::newRow("no match") << QStringList{"A"} << "a" << QStringList{"A"};
}

void TagSearchTest::unselectingATag() {
    QFETCH(QStringList, selected);
    QFETCH(QString, clicked);
    QFETCH(QStringList, after);
    QCOMPARE(withTagUnselected(selected, clicked), after);
}

// Unlike the other two tests, this main creates an application object before the slots run.
QTEST_MAIN(TagSearchTest)
#include "tst_tag_search.moc"
