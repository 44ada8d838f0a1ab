// The one stored text form: what the writer makes of a value, whole or in parts, and what it
// gives back for a text already in that form.
#include "json/JsonError.h"
#include "json/JsonParser.h"
#include "json/JsonValue.h"
#include "json/JsonWriter.h"

#include "DocumentText.h"
#include <QtTest>

using namespace jsonq;

namespace {
using testdoc::view;
using testdoc::write;
} // namespace

// Each test gets a value, either by parsing JSON text or by building it from Qt strings, writes
// it, and compares the result byte for byte with the text expected. The two data-driven tests go
// through the parser first: one pairs free-form input with its stored form, the other uses a
// single text as both input and expectation. The remaining tests build their values directly, so
// the parser has no part in their results. Writing in parts is checked against writing whole,
// which the other tests pin down.
class JsonWriterTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row. A column's name and type must match the QFETCH that reads it.
    void writesTheStoredForm_data();
    void writesTheStoredForm();
    void writesStringsBuiltFromQtText();
    void writesEveryUnitWhereverItStands();
    void writesInPartsWhatItWritesWhole();
    void roundTripsByteForByte_data();
    void roundTripsByteForByte();
};

// Input is parsed, then written; the expected bytes are the stored form.
void JsonWriterTest::writesTheStoredForm_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("stored");
    // The indentation and the final newline of the input are dropped; one space after each colon
    // and comma is all the spacing that stays.
    QTest::newRow("empty tag document")
        << QByteArray(
               "{\n  \"mark_all\": [],\n  \"file_all\": [],\n  \"mark\": {},\n  \"file\": {}\n}\n")
        << QByteArray(R"({"mark_all": [], "file_all": [], "mark": {}, "file": {}})");
    QTest::newRow("separators") << QByteArray(R"({"a":[1,2,{"b":null}],"c":{}})")
                                << QByteArray(R"({"a": [1, 2, {"b": null}], "c": {}})");
    QTest::newRow("member order kept") << QByteArray(R"({"file":{},"z":1,"mark_all":[]})")
                                       << QByteArray(R"({"file": {}, "z": 1, "mark_all": []})");
    QTest::newRow("key twice: first place, last value")
        << QByteArray(R"({"a":1,"b":2,"a":3})") << QByteArray(R"({"a": 3, "b": 2})");
    QTest::newRow("quote and backslash")
        << QByteArray(R"(["a\"b\\c"])") << QByteArray(R"(["a\"b\\c"])");
    QTest::newRow("solidus never escaped")
        << QByteArray(R"(["C:\/x/y"])") << QByteArray(R"(["C:/x/y"])");
    // Both sides are raw literals, so the parser meets a backslash and a letter, not the control
    // characters themselves.
    QTest::newRow("short escapes")
        << QByteArray(R"(["\b\f\n\r\t"])") << QByteArray(R"(["\b\f\n\r\t"])");
    // These have no short escape. U+0000 also shows that a string does not end at a null unit.
    QTest::newRow("other control characters")
        << QByteArray(R"(["\u0000\u0001\u001f"])") << QByteArray(R"(["\u0000\u0001\u001f"])");
    QTest::newRow("U+007F escaped") << QByteArray("[\"\x7f\"]") << QByteArray(R"(["\u007f"])");
    QTest::newRow("space and tilde plain") << QByteArray(R"([" ~"])") << QByteArray(R"([" ~"])");
    QTest::newRow("Latin-1 above U+007F")
        << QByteArray("[\"\xc2\x80\xc3\xa9\"]") << QByteArray(R"(["\u0080\u00e9"])");
    QTest::newRow("Chinese, lowercase hex")
        << QByteArray("{\"\xe6\xa0\x87\xe7\xad\xbe\": [\"\xe6\xa0\x87\xe7\xad\xbe\"]}")
        << QByteArray(R"({"\u6807\u7b7e": ["\u6807\u7b7e"]})");
    QTest::newRow("escaped input with uppercase hex")
        << QByteArray(R"(["\u6807\u7B7E"])") << QByteArray(R"(["\u6807\u7b7e"])");
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give d83d and its lower ten,
    // 0x200, give de00.
    QTest::newRow("above U+FFFF as surrogate pair")
        << QByteArray("[\"\xf0\x9f\x98\x80\"]") << QByteArray(R"(["\ud83d\ude00"])");
    // The last code point that fits one unit, and the last one of all, which takes the highest
    // pair.
    QTest::newRow("U+FFFF and U+10FFFF") << QByteArray("[\"\xef\xbf\xbf\xf4\x8f\xbf\xbf\"]")
                                         << QByteArray(R"(["\uffff\udbff\udfff"])");
    QTest::newRow("ideographic space")
        << QByteArray("[\"\xe3\x80\x80\"]") << QByteArray(R"(["\u3000"])");
    QTest::newRow("literals") << QByteArray("[true,false,null]")
                              << QByteArray("[true, false, null]");
    QTest::newRow("a bare string") << QByteArray(R"("x")") << QByteArray(R"("x")");
    QTest::newRow("nested empties") << QByteArray("[[],{},[[]]]") << QByteArray("[[], {}, [[]]]");
}

void JsonWriterTest::writesTheStoredForm() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, stored);
    const QByteArray written = write(parseJson(view(input)));
    QCOMPARE(written, stored);
    QCOMPARE(write(parseJson(view(written))), stored); // writing is idempotent
}

void JsonWriterTest::writesStringsBuiltFromQtText() {
    // The expected text lists the members in the order they are assigned here.
    jsonq::JsonObject doc;
    doc[QStringLiteral("mark_all")] =
        jsonq::JsonArray{JsonValue(QStringLiteral("标签")), JsonValue(QStringLiteral("a\"b")),
                         JsonValue(QString::fromUcs4(U"\U0001F600"))};
    doc[QStringLiteral("path")] = QStringLiteral("/home/用户/a b.txt");
    QCOMPARE(write(JsonValue(std::move(doc))),
             QByteArray(R"({"mark_all": ["\u6807\u7b7e", "a\"b", "\ud83d\ude00"], )"
                        R"("path": "/home/\u7528\u6237/a b.txt"})"));
}

// Every UTF-16 unit, at each of the four places of a group of four units and amid plain ASCII,
// is written as it would be on its own: itself when it is printable ASCII other than the quotation
// mark and the backslash, a short escape where there is one, else a \u escape in lowercase.
void JsonWriterTest::writesEveryUnitWhereverItStands() {
    // The expected bytes are worked out here independently of the writer, so the two can disagree.
    const auto alone = [](char16_t unit) -> QByteArray {
        switch (unit) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            if (unit >= 0x20 && unit < 0x7F)
                return QByteArray(1, static_cast<char>(unit));
            // Padding to four digits matters for small units: 0x1 gives "1", then "0001".
            return "\\u" + QByteArray::number(unit, 16).rightJustified(4, '0');
        }
    };
    for (int place = 0; place < 4; ++place) {
        QString text;
        QByteArray expected = "\"";
        // The counter is wider than a unit because a char16_t would wrap from 0xFFFF to 0 and the
        // loop would never end.
        for (unsigned unit = 0; unit < 0x10000; ++unit) {
            QString group = QStringLiteral("abcd");
            // With place 1 and a line feed the group is a, line feed, c, d, and a\ncd is expected.
            // The letters around it keep a surrogate from ever meeting its other half.
            group[place] = QChar(static_cast<char16_t>(unit));
            text += group;
            for (int i = 0; i < 4; ++i)
                expected +=
                    i == place ? alone(static_cast<char16_t>(unit)) : QByteArray(1, "abcd"[i]);
        }
        text += QStringLiteral("xyz"); // a tail shorter than a group
        expected += "xyz\"";
        QCOMPARE(write(JsonValue(text)), expected);
    }
}

// A large document written in parts (as every save writes) is the whole text, byte for byte, with
// strings falling across part boundaries and one string longer than a part.
void JsonWriterTest::writesInPartsWhatItWritesWhole() {
    jsonq::JsonArray names;
    // Each name takes 31 to 35 bytes with its quotes, about 1.4 MB in all. The growing digit count
    // shifts where the escapes fall against the part boundaries.
    for (int i = 0; i < 40000; ++i)
        names.emplace_back(QStringLiteral("文件 %1 \"名\".txt").arg(i));
    jsonq::JsonObject doc;
    doc[QStringLiteral("file_all")] = std::move(names);
    doc[QStringLiteral("long")] = QString(300000, QChar(0x6807)); // 1.8 MB escaped
    // A short member after the long string shows that writing picks up correctly once that string
    // is done.
    doc[QStringLiteral("after")] = QStringLiteral("end");
    const JsonValue value(std::move(doc));
    std::string joined;
    int parts = 0;
    storeTextInParts(value, [&](std::string_view part) {
        // Inside the lambda a failed QVERIFY leaves only this call: the test is marked failed, but
        // the writer goes on.
        QVERIFY(!part.empty());
        // Appending copies the bytes, so the view is not needed after the call returns.
        joined += part;
        ++parts;
    });
    // Without this, a writer that handed over everything at once would pass too.
    QVERIFY(parts > 2);
    QCOMPARE(QByteArray::fromStdString(joined), write(value));
}

// Text already in the stored form is written back exactly as it was read.
void JsonWriterTest::roundTripsByteForByte_data() {
    QTest::addColumn<QByteArray>("text");
    // Numbers must keep their spelling: passed through a double, 1.0 could come back as 1.
    QTest::newRow("integer with a point") << QByteArray("[1.0]");
    QTest::newRow("negative zero") << QByteArray("[-0]");
    QTest::newRow("negative zero with a point") << QByteArray("[-0.0]");
    QTest::newRow("exponent") << QByteArray("[1e2]");
    QTest::newRow("one tenth") << QByteArray("[0.1]");
    QTest::newRow("beyond any double") << QByteArray("[1E400]");
    QTest::newRow("negative, beyond any double") << QByteArray(R"({"a": {"b": -1e999}})");
    QTest::newRow("big integer") << QByteArray("123456789012345678901234");
    // The first is 2^64, one more than a uint64 holds; the second is one below the lowest int64.
    QTest::newRow("beyond uint64") << QByteArray("[18446744073709551616, -9223372036854775809]");
    QTest::newRow("negative exponents") << QByteArray("[1e-400, 2.5E-3, 5e-324, -1.5e-07]");
    QTest::newRow("explicit plus in the exponent") << QByteArray("[1E+2, 0e+0]");
    QTest::newRow("many digits") << QByteArray("[0.10000000000000000555111512312578270211815834]");
    QTest::newRow("lone high surrogate") << QByteArray(R"(["\ud800"])");
    QTest::newRow("lone low surrogate, text after it") << QByteArray(R"(["\udc00x"])");
    // The A is itself a hex digit, so the escape has to end after exactly four.
    QTest::newRow("high surrogate before a non-low unit")
        << QByteArray(R"(["\ud83dA", "\ud83d\u6807"])");
    QTest::newRow("high surrogate before a second high one")
        << QByteArray(R"(["\ud83d\ud83d\ude00"])");
    QTest::newRow("low surrogate before a high one") << QByteArray(R"(["\ude00\ud83d"])");
    QTest::newRow("lone surrogates at start and end") << QByteArray(R"(["\udfffabc\ud800"])");
    QTest::newRow("lone surrogate in a key")
        << QByteArray(R"({"\udc00.txt": ["\ud800"], "file": {"a\udbff": []}})");
    // If lone surrogates were replaced by one substitute character, these three keys would become
    // one and members would be lost.
    QTest::newRow("duplicate-free keys that differ by a surrogate only")
        << QByteArray(R"({"\ud800": 1, "\ud801": 2, "\udc00": 3})");
    // The innermost array is empty, so the nesting is exactly kMaxJsonDepth.
    QTest::newRow("deepest nesting allowed")
        << QByteArray(int(kMaxJsonDepth), '[') + QByteArray(int(kMaxJsonDepth), ']');
    QTest::newRow("deep objects") << QByteArray(R"({"a": {"a": {"a": {"a": [{}]}}}})");
}

void JsonWriterTest::roundTripsByteForByte() {
    QFETCH(QByteArray, text);
    const JsonValue read = parseJson(view(text));
    QCOMPARE(write(read), text);
    // Besides the bytes, the value itself must survive a second parse.
    QVERIFY(parseJson(storeText(read)) == read);
}

// Runs the tests with a QCoreApplication and no GUI. The include below is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(JsonWriterTest)
#include "tst_json_writer.moc"
