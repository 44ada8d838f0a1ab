// A parse can hand the strings it met to a later parse, whose keys then share them: the path
// document's keys are the tag document's names, held once for both. Sharing never changes what is
// read.
#include "json/JsonError.h"
#include "json/JsonParser.h"
#include "json/JsonValue.h"
#include "json/JsonWriter.h"

#include <QtTest>
#include <thread>

using namespace jsonq;

namespace {

// The bytes of a byte array, without copying them.
std::string_view bytesView(const QByteArray &bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// In the stored form, as the program writes both files.
const QByteArray kTags =
    R"({"mark_all": ["\u6807\u7b7e"], "file_all": ["a.txt", "\u6587\u4ef6.txt"], )"
    R"("mark": {}, "file": {"a.txt": ["\u6807\u7b7e"], "\u6587\u4ef6.txt": [], )"
    R"("\ud800 lone.txt": [], "only in tags.txt": []}})";

JsonValue parse(const QByteArray &text, const ParseOptions &options = ParseOptions()) {
    return parseJson(bytesView(text), options);
}

// The key of `doc` equal to `key`, as the document holds it.
QString keyOf(const JsonValue &doc, const QString &key) {
    const auto it = doc.object().find(key);
    return it == doc.object().end() ? QString() : it->key;
}

// The name `key` as the tag document holds it, a key of `file`.
QString nameIn(const JsonValue &tags, const QString &key) {
    return keyOf(*tags.object().value(QStringLiteral("file")), key);
}

bool sameStorage(const QString &a, const QString &b) {
    return !a.isEmpty() && a.constData() == b.constData();
}

} // namespace

class SharedStringsTest : public QObject {
    Q_OBJECT
private slots:
    void keysShareTheStringsOfTheEarlierParse_data();
    void keysShareTheStringsOfTheEarlierParse();
    void aHandOverServesOneParse();
    void aFailedParseHandsNothingOver();
    void stringsGivenAfterTheTakeAreDropped();
};

void SharedStringsTest::keysShareTheStringsOfTheEarlierParse_data() {
    QTest::addColumn<QByteArray>("paths");
    QTest::addColumn<QStringList>("shared");   // keys held once with the tag document's names
    QTest::addColumn<QStringList>("unshared"); // keys held apart
    QTest::newRow("every key a name")
        << QByteArray(R"({"a.txt": "/d/a.txt", "\u6587\u4ef6.txt": "/d/\u6587\u4ef6.txt"})")
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("文件.txt")} << QStringList();
    // Names are found by the bytes they are written as: one written another way is read as
    // ever, and held apart.
    QTest::newRow("a lone surrogate, a name written another way, a new name")
        << QByteArray(R"({"\ud800 lone.txt": "x", "\u0061.txt": "/d/a.txt", "new.txt": "y"})")
        << QStringList{QString(QChar(0xd800)) + QStringLiteral(" lone.txt")}
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("new.txt")};
    QTest::newRow("a value equal to a name is not a key")
        << QByteArray(R"({"k": "a.txt"})") << QStringList() << QStringList{"k"};
}

void SharedStringsTest::keysShareTheStringsOfTheEarlierParse() {
    QFETCH(QByteArray, paths);
    QFETCH(QStringList, shared);
    QFETCH(QStringList, unshared);
    auto names = std::make_shared<StringHandOver>();
    ParseOptions keep;
    keep.keepStrings = names;
    const JsonValue tags = parse(kTags, keep);
    QCOMPARE(tags, parse(kTags));

    ParseOptions share;
    share.shareStrings = names;
    share.oneThread = true;
    const JsonValue doc = parse(paths, share);
    QCOMPARE(doc, parse(paths)); // read as ever
    QCOMPARE(storeText(doc), storeText(parse(paths)));
    for (const QString &key : shared)
        QVERIFY2(sameStorage(keyOf(doc, key), nameIn(tags, key)), qPrintable(key));
    for (const QString &key : unshared) {
        QVERIFY(doc.object().contains(key));
        QVERIFY(!sameStorage(keyOf(doc, key), nameIn(tags, key)));
    }
    QVERIFY(!sameStorage(doc.object().begin()->value.string(), nameIn(tags, "a.txt")));
}

// The strings go to the first parse that takes them; the next reads alone, as ever.
void SharedStringsTest::aHandOverServesOneParse() {
    auto names = std::make_shared<StringHandOver>();
    ParseOptions keep;
    keep.keepStrings = names;
    const JsonValue tags = parse(kTags, keep);
    ParseOptions share;
    share.shareStrings = names;
    const QByteArray paths = R"({"a.txt": "/d/a.txt"})";
    const JsonValue first = parse(paths, share);
    const JsonValue second = parse(paths, share);
    QVERIFY(sameStorage(keyOf(first, "a.txt"), nameIn(tags, "a.txt")));
    QVERIFY(!sameStorage(keyOf(second, "a.txt"), nameIn(tags, "a.txt")));
    QCOMPARE(second, first);
}

void SharedStringsTest::aFailedParseHandsNothingOver() {
    auto names = std::make_shared<StringHandOver>();
    ParseOptions keep;
    keep.keepStrings = names;
    QVERIFY_EXCEPTION_THROWN(parse(R"({"a.txt": [})", keep), jsonq::JsonError);
    QVERIFY(!names->take());
}

// The later parse may come first (the earlier one was slow to start): it reads alone, and what the
// earlier one gives afterwards is not kept. The strings are taken and dropped on other threads than
// the one that made them, as at start-up.
void SharedStringsTest::stringsGivenAfterTheTakeAreDropped() {
    auto names = std::make_shared<StringHandOver>();
    ParseOptions share;
    share.shareStrings = names;
    const JsonValue paths = parse(R"({"a.txt": "/d/a.txt"})", share);
    JsonValue tags;
    std::thread([&] {
        ParseOptions keep;
        keep.keepStrings = names;
        tags = parse(kTags, keep);
    }).join();
    QVERIFY(!names->take());
    QCOMPARE(tags, parse(kTags));

    auto again = std::make_shared<StringHandOver>();
    std::thread([&] {
        ParseOptions keep;
        keep.keepStrings = again;
        tags = parse(kTags, keep);
    }).join();
    again->take(); // nobody took them: dropped here
    QCOMPARE(paths, parse(R"({"a.txt": "/d/a.txt"})"));
}

QTEST_GUILESS_MAIN(SharedStringsTest)
#include "tst_shared_strings.moc"
