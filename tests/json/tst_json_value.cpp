// The values a parse gives: strings and the units they hold, strings shared within one parse, and
// the lookups of large objects.
#include "json/JsonError.h"
#include "json/JsonParser.h"
#include "json/JsonValue.h"
#include "json/JsonWriter.h"

#include "DocumentText.h"
#include <QtTest>
#include <optional>

using namespace jsonq;

namespace {
using testdoc::view;
using testdoc::write;
} // namespace

class JsonValueTest : public QObject {
    Q_OBJECT
private slots:
    void loneSurrogatesAreHeldAsUnits();
    void aStringValueKeepsItsUnitsWhateverItWasMadeFrom();
    void sharedStringsLiveAsLongAsTheirLastValue();
    void lookupsFindEveryKey_data();
    void lookupsFindEveryKey();
    void anObjectGrownMemberByMemberFindsEveryKey();
};

// A lone surrogate is one unit of the string, compared and shown like any other.
void JsonValueTest::loneSurrogatesAreHeldAsUnits() {
    const JsonValue read = parseJson(R"(["\ud800", "a\udc00", "\ud83d\ude00"])");
    const jsonq::JsonArray &a = read.array();
    QCOMPARE(a[0].string(), QString(QChar(0xD800)));
    QCOMPARE(a[1].string(), QStringLiteral("a") + QChar(0xDC00));
    QCOMPARE(a[2].string(), QString::fromUcs4(U"\U0001F600"));
    QVERIFY(a[0] != a[1]);
}

// Equal strings of one parse are one shared string: every value holding it, in the document or
// taken out of it, keeps it for itself, and a change to one value leaves the others as they were.
// A string value holds its units however the QString it was made from held them (a literal, room
// to spare, a view of a buffer its owner changes later, a piece of a longer string), and a string
// taken out of it stays whole after the value, and the text it came from, are gone.
void JsonValueTest::aStringValueKeepsItsUnitsWhateverItWasMadeFrom() {
    const QString expected = QStringLiteral("标签 a\"b") + QChar(0) + QChar(0xD800);
    std::vector<QChar> buffer(expected.begin(), expected.end());
    QString withRoom = expected;
    withRoom.reserve(100);
    QString longer = QStringLiteral("xx") + expected + QStringLiteral("yyyy");
    const struct {
        const char *made;
        QString source;
    } sources[] = {
        {"a literal", QStringLiteral("标签 a\"b") + QChar(0) + QChar(0xD800)},
        {"UTF-8", QString::fromUtf8("标签 a\"b") + QChar(0) + QChar(0xD800)},
        {"room to spare", withRoom},
        {"a view of a buffer", QString::fromRawData(buffer.data(), qsizetype(buffer.size()))},
        {"a piece of a longer string", longer.mid(2, expected.size())},
        {"a longer string cut short", longer.left(expected.size() + 2).right(expected.size())},
    };
    const QByteArray stored = "\"\\u6807\\u7b7e a\\\"b\\u0000\\ud800\"";
    for (const auto &source : sources) {
        std::optional<JsonValue> value(JsonValue(source.source));
        std::fill(buffer.begin(), buffer.end(), QChar(u'#')); // its owner changes the buffer
        QVERIFY2(value->string() == expected, source.made);
        QVERIFY2(value->stringView() == QStringView(expected), source.made);
        QVERIFY2(write(*value) == stored, source.made);
        const QString taken = value->string();
        value.reset();
        QVERIFY2(taken == expected, source.made);
        buffer.assign(expected.begin(), expected.end());
    }
    // The empty string is a string, held without a block.
    const JsonValue empty{QString()};
    QVERIFY(empty.isString());
    QVERIFY(empty.string().isEmpty());
    QCOMPARE(write(empty), QByteArray("\"\""));
    QVERIFY(empty == JsonValue(QStringLiteral("")));
    QVERIFY(empty != JsonValue());
}

void JsonValueTest::sharedStringsLiveAsLongAsTheirLastValue() {
    // The first "a" is dropped while the parse runs, and with it some of the uses of "x".
    const QByteArray text =
        R"({"a": ["x", "x", "y"], "b": ["x", "\u0078", 1, ["x"], {"k": "x"}], "a": ["y", "x"]})";
    std::optional<JsonValue> doc = parseJson(view(text));
    JsonValue kept = doc->object().value(QStringLiteral("b"))->array()[1];
    jsonq::JsonArray list = doc->object().value(QStringLiteral("a"))->array();
    list.erase(list.begin() + 1);
    list.push_back(JsonValue(QStringLiteral("z")));
    QCOMPARE(write(*doc),
             QByteArray(R"({"a": ["y", "x"], "b": ["x", "x", 1, ["x"], {"k": "x"}]})"));
    JsonValue copy = *doc;
    doc.reset();
    QCOMPARE(kept.string(), QStringLiteral("x"));
    QCOMPARE(write(JsonValue(list)), QByteArray(R"(["y", "z"])"));
    QCOMPARE(write(copy),
             QByteArray(R"({"a": ["y", "x"], "b": ["x", "x", 1, ["x"], {"k": "x"}]})"));
    copy.object().value(QStringLiteral("b"))->array()[0] = JsonValue::number(QStringLiteral("7"));
    QCOMPARE(write(copy), QByteArray(R"({"a": ["y", "x"], "b": [7, "x", 1, ["x"], {"k": "x"}]})"));
    QVERIFY(kept == JsonValue(QStringLiteral("x")));
    QVERIFY(kept != JsonValue::number(QStringLiteral("7")));
}

// A large object read with distinct keys is indexed at the parse or at its first lookup; either
// way every key is found, and an added or removed one too.
void JsonValueTest::lookupsFindEveryKey_data() {
    QTest::addColumn<bool>("indexKeys");
    QTest::newRow("indexed as it is read") << true;
    QTest::newRow("indexed at the first lookup") << false;
}

void JsonValueTest::lookupsFindEveryKey() {
    QFETCH(bool, indexKeys);
    QByteArray text = "{";
    for (int i = 0; i < 100; ++i)
        text += (i ? ", \"\\u540d" : "\"\\u540d") + QByteArray::number(i) +
                "\": " + QByteArray::number(i);
    text += "}";
    ParseOptions options;
    options.indexKeys = indexKeys;
    JsonValue doc = parseJson(view(text), options);
    jsonq::JsonObject &object = doc.object();
    const auto key = [](int i) { return QStringLiteral("名%1").arg(i); };
    for (int i = 0; i < 100; ++i) {
        const JsonValue *value = object.value(key(i));
        QVERIFY2(value && value->numberText() == QString::number(i), qPrintable(key(i)));
    }
    QVERIFY(!object.contains(key(100)));
    object.insert_or_assign(key(100), JsonValue::number(QStringLiteral("7")));
    object.insert_or_assign(key(5), JsonValue::number(QStringLiteral("8")));
    QVERIFY(object.erase(key(0)));
    QCOMPARE(object.size(), std::size_t(100));
    QCOMPARE(object.value(key(100))->numberText(), QStringLiteral("7"));
    QCOMPARE(object.value(key(5))->numberText(), QStringLiteral("8"));
    QVERIFY(!object.contains(key(0)));
    QCOMPARE(object.begin()->key, key(1));
}

// Grown a member at a time, an object's index is added to and rebuilt at ever larger sizes: every
// key is still found, and no other.
void JsonValueTest::anObjectGrownMemberByMemberFindsEveryKey() {
    jsonq::JsonObject object;
    constexpr int kMembers = 20000;
    const auto key = [](int i) { return QStringLiteral("文件 %1").arg(i); };
    for (int i = 0; i < kMembers; ++i) {
        object.insert_or_assign(key(i), JsonValue::number(QString::number(i)));
        if (i % 997 == 0) // a lookup now and then: the index is built, then added to
            QVERIFY(object.contains(key(i / 2)));
    }
    QCOMPARE(object.size(), std::size_t(kMembers));
    for (int i = 0; i < kMembers; ++i) {
        const JsonValue *value = object.value(key(i));
        QVERIFY2(value && value->numberText() == QString::number(i), qPrintable(key(i)));
        QVERIFY2(!object.contains(key(i + kMembers)), qPrintable(key(i + kMembers)));
    }
    QVERIFY(object.erase(key(7)));
    QVERIFY(!object.contains(key(7)));
    QCOMPARE(object.value(key(8))->numberText(), QStringLiteral("8"));
}

QTEST_GUILESS_MAIN(JsonValueTest)
#include "tst_json_value.moc"
