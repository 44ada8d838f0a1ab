// The stored text form and the reading rules of the data files.
#include "FileSizeLimit.h"
#include "StoreSteps.h"
#include "TempProgramFolder.h"
#include "rules/TagList.h"
#include "store/CachedDocument.h"
#include "store/JsonData.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"
#include "json/JsonError.h"
#include "json/JsonParser.h"
#include "json/JsonWriter.h"

#include <QtTest>
#include <cstring>
#include <optional>

using namespace tagstore;
using jsonq::JsonValue;
using jsonq::kMaxJsonDepth;
using jsonq::parseJson;
using jsonq::ParseOptions;
using jsonq::storeText;
using jsonq::storeTextInParts;

// Checks the JSON text form of the data files, from parsing and writing bytes in memory up to
// reading and saving real files. Most tests parse a text, write it back and compare bytes, so
// parser and writer are checked together; others build values from Qt strings or look into objects
// directly. The file tests work in a temporary program folder and expect a StoreError of a certain
// kind, with the file on disk left as it was. Numbers and lone surrogates have to survive
// unchanged, which the byte comparisons show.
Q_DECLARE_METATYPE(StoreError::Kind)
Q_DECLARE_METATYPE(jsonq::JsonError::Kind)

namespace {
// Copies nothing, so the bytes must outlive the view. The length is passed along, which keeps zero
// bytes inside the text from ending it early.
std::string_view view(const QByteArray &bytes) {
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}
// Gives the stored form as a QByteArray, so that QCOMPARE shows both texts when they differ.
QByteArray write(const JsonValue &v) {
    return QByteArray::fromStdString(storeText(v));
}
} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row. Each run builds its own values and folders, so no test depends on another having run.
class StoreTextTest : public QObject {
    Q_OBJECT
private slots:
    void writesTheStoredForm_data();
    void writesTheStoredForm();
    void writesStringsBuiltFromQtText();
    void writesEveryUnitWhereverItStands();
    void writesInPartsWhatItWritesWhole();
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void stringsEndWhereverTheyFall_data();
    void stringsEndWhereverTheyFall();
    void roundTripsByteForByte_data();
    void roundTripsByteForByte();
    void loneSurrogatesAreHeldAsUnits();
    void sharedStringsLiveAsLongAsTheirLastValue();
    void aStringValueKeepsItsUnitsWhateverItWasMadeFrom();
    void duplicateKeys_data();
    void duplicateKeys();
    void lookupsFindEveryKey_data();
    void lookupsFindEveryKey();
    void anObjectGrownMemberByMemberFindsEveryKey();
    void nestingLimit();
    void savingTagsKeepsTheDocumentWhole();
    void fileErrorsCarryAReason();
    void failedWriteLeavesThePreviousFile_data();
    void failedWriteLeavesThePreviousFile();
    void ensureCreatesOnlyMissingOrBlankFiles_data();
    void ensureCreatesOnlyMissingOrBlankFiles();
};

// Input is parsed, then written; the expected bytes are the stored form.
void StoreTextTest::writesTheStoredForm_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("stored");
    // Line breaks and indentation of the input vanish: the stored form is one line, with a space
    // after each colon and comma, and has no line break at its end.
    QTest::newRow("empty tag document")
        << QByteArray(
               "{\n  \"mark_all\": [],\n  \"file_all\": [],\n  \"mark\": {},\n  \"file\": {}\n}\n")
        << QByteArray(R"({"mark_all": [], "file_all": [], "mark": {}, "file": {}})");
    QTest::newRow("separators") << QByteArray(R"({"a":[1,2,{"b":null}],"c":{}})")
                                << QByteArray(R"({"a": [1, 2, {"b": null}], "c": {}})");
    QTest::newRow("member order kept") << QByteArray(R"({"file":{},"z":1,"mark_all":[]})")
                                       << QByteArray(R"({"file": {}, "z": 1, "mark_all": []})");
    // The second "a" replaces the value 1 with 3 but does not move the member behind "b".
    QTest::newRow("key twice: first place, last value")
        << QByteArray(R"({"a":1,"b":2,"a":3})") << QByteArray(R"({"a": 3, "b": 2})");
    QTest::newRow("quote and backslash")
        << QByteArray(R"(["a\"b\\c"])") << QByteArray(R"(["a\"b\\c"])");
    QTest::newRow("solidus never escaped")
        << QByteArray(R"(["C:\/x/y"])") << QByteArray(R"(["C:/x/y"])");
    QTest::newRow("short escapes")
        << QByteArray(R"(["\b\f\n\r\t"])") << QByteArray(R"(["\b\f\n\r\t"])");
    QTest::newRow("other control characters")
        << QByteArray(R"(["\u0000\u0001\u001f"])") << QByteArray(R"(["\u0000\u0001\u001f"])");
    // DEL is a single byte in UTF-8, yet it is escaped like the characters above it. A test for
    // non-ASCII bytes alone would let it through.
    QTest::newRow("U+007F escaped") << QByteArray("[\"\x7f\"]") << QByteArray(R"(["\u007f"])");
    QTest::newRow("space and tilde plain") << QByteArray(R"([" ~"])") << QByteArray(R"([" ~"])");
    // The bytes c2 80 and c3 a9 decode to U+0080 and U+00E9; each is written as one escape of four
    // digits, not one escape per byte.
    QTest::newRow("Latin-1 above U+007F")
        << QByteArray("[\"\xc2\x80\xc3\xa9\"]") << QByteArray(R"(["\u0080\u00e9"])");
    QTest::newRow("Chinese, lowercase hex")
        << QByteArray("{\"\xe6\xa0\x87\xe7\xad\xbe\": [\"\xe6\xa0\x87\xe7\xad\xbe\"]}")
        << QByteArray(R"({"\u6807\u7b7e": ["\u6807\u7b7e"]})");
    QTest::newRow("escaped input with uppercase hex")
        << QByteArray(R"(["\u6807\u7B7E"])") << QByteArray(R"(["\u6807\u7b7e"])");
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give d83d and its lower ten,
    // 0x200, give de00.
    QTest::newRow("above U+FFFF as surrogate pair")
        << QByteArray("[\"\xf0\x9f\x98\x80\"]") << QByteArray(R"(["\ud83d\ude00"])");
    // The largest code point that fits one unit and the largest of all: the first is one escape,
    // the second a pair.
    QTest::newRow("U+FFFF and U+10FFFF") << QByteArray("[\"\xef\xbf\xbf\xf4\x8f\xbf\xbf\"]")
                                         << QByteArray(R"(["\uffff\udbff\udfff"])");
    QTest::newRow("ideographic space")
        << QByteArray("[\"\xe3\x80\x80\"]") << QByteArray(R"(["\u3000"])");
    QTest::newRow("literals") << QByteArray("[true,false,null]")
                              << QByteArray("[true, false, null]");
    QTest::newRow("a bare string") << QByteArray(R"("x")") << QByteArray(R"("x")");
    QTest::newRow("nested empties") << QByteArray("[[],{},[[]]]") << QByteArray("[[], {}, [[]]]");
}

void StoreTextTest::writesTheStoredForm() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, stored);
    const QByteArray written = write(parseJson(view(input)));
    QCOMPARE(written, stored);
    QCOMPARE(write(parseJson(view(written))), stored); // writing is idempotent
}

// Builds the document from QStrings without parsing, so the escapes in the result come from the
// writer alone and not from spellings kept from an input.
void StoreTextTest::writesStringsBuiltFromQtText() {
    jsonq::JsonObject doc;
    doc[QStringLiteral("mark_all")] = jsonq::toArray(
        {QStringLiteral("标签"), QStringLiteral("a\"b"), QString::fromUcs4(U"\U0001F600")});
    doc[QStringLiteral("path")] = QStringLiteral("/home/用户/a b.txt");
    QCOMPARE(write(JsonValue(std::move(doc))),
             QByteArray(R"({"mark_all": ["\u6807\u7b7e", "a\"b", "\ud83d\ude00"], )"
                        R"("path": "/home/\u7528\u6237/a b.txt"})"));
}

// Every UTF-16 unit, at each of the four places of a group of four units and amid plain ASCII,
// is written as it would be on its own: itself when it is printable ASCII other than the quotation
// mark and the backslash, a short escape where there is one, else a \u escape in lowercase.
void StoreTextTest::writesEveryUnitWhereverItStands() {
    // States the expected form one unit at a time, apart from the writer under test, which may
    // handle several units at once.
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
            // The number comes without leading zeros, so it is padded to four digits: unit 1
            // becomes "1" and then "0001".
            return "\\u" + QByteArray::number(unit, 16).rightJustified(4, '0');
        }
    };
    // Each place gets a string of its own, so a unit mishandled at just one position of a group
    // still shows.
    for (int place = 0; place < 4; ++place) {
        QString text;
        QByteArray expected = "\"";
        // The range includes the surrogates. Their neighbours are always plain letters, so none of
        // them forms a pair and each is expected as a single escape.
        for (unsigned unit = 0; unit < 0x10000; ++unit) {
            QString group = QStringLiteral("abcd");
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
void StoreTextTest::writesInPartsWhatItWritesWhole() {
    // Quotation marks and Chinese characters make the escaped names longer than their QStrings,
    // and the changing number varies their length, so part boundaries fall at different places
    // within them.
    jsonq::JsonArray names;
    for (int i = 0; i < 40000; ++i)
        names.emplace_back(QStringLiteral("文件 %1 \"名\".txt").arg(i));
    jsonq::JsonObject doc;
    doc[QStringLiteral("file_all")] = std::move(names);
    doc[QStringLiteral("long")] = QString(300000, QChar(0x6807)); // 1.8 MB escaped
    doc[QStringLiteral("after")] = QStringLiteral("end");
    const JsonValue value(std::move(doc));
    std::string joined;
    int parts = 0;
    // Each part is only a view, so its bytes are appended to the joined text before the callback
    // returns.
    storeTextInParts(value, [&](std::string_view part) {
        // On failure this leaves only the lambda: the failure is recorded, but the writing goes
        // on.
        QVERIFY(!part.empty());
        joined += part;
        ++parts;
    });
    // Without this check, a writer that handed over the whole text as one part would pass the
    // comparison below.
    QVERIFY(parts > 2);
    QCOMPARE(QByteArray::fromStdString(joined), write(value));
}

void StoreTextTest::reads_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("white space around") << QByteArray(" \t\r\n{}\n\n") << QByteArray("{}");
    QTest::newRow("array") << QByteArray("[1]") << QByteArray("[1]");
    QTest::newRow("number") << QByteArray("42") << QByteArray("42");
    // The length is written out, so a nesting limit lowered below 400 makes this row fail.
    QTest::newRow("deep but bounded") << QByteArray(400, '[') + QByteArray(400, ']')
                                      << QByteArray(400, '[') + QByteArray(400, ']');
    // Five members become two: x keeps the first place and takes "s", its third value, while y
    // takes the empty array.
    QTest::newRow("three keys twice") << QByteArray(R"({"x":1,"y":2,"x":{"a":1},"y":[],"x":"s"})")
                                      << QByteArray(R"({"x": "s", "y": []})");
}

void StoreTextTest::reads() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stored);
    QCOMPARE(write(parseJson(view(text))), stored);
}

void StoreTextTest::refuses_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<jsonq::JsonError::Kind>("kind");
    using K = jsonq::JsonError::Kind;
    // An empty text and one of white space only have a kind of their own, apart from broken JSON,
    // so that a caller can fill a blank file yet leave a damaged one alone.
    QTest::newRow("empty") << QByteArray() << K::Blank;
    QTest::newRow("blanks only") << QByteArray(" \t\r\n") << K::Blank;
    // The mark itself is valid UTF-8, so the kind is NotJson: it is refused as a character that
    // cannot start a value.
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf{}") << K::NotJson;
    QTest::newRow("invalid UTF-8 in a string") << QByteArray("[\"\xff\"]") << K::NotUtf8;
    // c0 af would spell the solidus in two bytes; UTF-8 allows only the shortest form, so the
    // bytes are refused, not decoded.
    QTest::newRow("overlong UTF-8") << QByteArray("[\"\xc0\xaf\"]") << K::NotUtf8;
    QTest::newRow("UTF-8 surrogate") << QByteArray("[\"\xed\xa0\x80\"]") << K::NotUtf8;
    // e6 announces three bytes, but the closing quotation mark stands where the third should be.
    // It must not be swallowed as part of the character.
    QTest::newRow("cut-off UTF-8") << QByteArray("[\"\xe6\xa0\"]") << K::NotUtf8;
    QTest::newRow("trailing data") << QByteArray("{} {}") << K::NotJson;
    QTest::newRow("trailing comma") << QByteArray("[1,]") << K::NotJson;
    QTest::newRow("truncated") << QByteArray(R"({"mark_all": [)") << K::NotJson;
    QTest::newRow("single quotes") << QByteArray("['a']") << K::NotJson;
    QTest::newRow("comment") << QByteArray("{} // x") << K::NotJson;
    QTest::newRow("nested too deep")
        << QByteArray(100000, '[') + QByteArray(100000, ']') << K::NotJson;
    QTest::newRow("lone surrogate as UTF-8 bytes")
        << QByteArray("[\"a\xed\xb0\x80\"]") << K::NotUtf8;
    // 513 is a fixed number, whereas nestingLimit works from kMaxJsonDepth. If the limit is raised
    // to 513 or more, this row has to change with it.
    QTest::newRow("nested one deeper than the limit")
        << QByteArray(513, '[') + QByteArray(513, ']') << K::NotJson;
    QTest::newRow("escape cut short") << QByteArray(R"(["\u12"])") << K::NotJson;
    QTest::newRow("escape not hexadecimal") << QByteArray(R"(["\u12g4"])") << K::NotJson;
    QTest::newRow("unknown escape") << QByteArray(R"(["\x41"])") << K::NotJson;
    // The literal is not a raw one, so the text holds a real tab byte. Inside a string a tab is
    // accepted only when escaped.
    QTest::newRow("raw control character") << QByteArray("[\"a\tb\"]") << K::NotJson;
    QTest::newRow("string not closed") << QByteArray(R"(["abc)") << K::NotJson;
    // The backslash is the last byte of the text, so the parser must not look for an escaped
    // character beyond the end.
    QTest::newRow("backslash at the end") << QByteArray(R"(["abc\)") << K::NotJson;
    QTest::newRow("key not a string") << QByteArray(R"({a: 1})") << K::NotJson;
    QTest::newRow("colon missing") << QByteArray(R"({"a" 1})") << K::NotJson;
    QTest::newRow("literal cut short") << QByteArray("[tru]") << K::NotJson;
    QTest::newRow("literal in capitals") << QByteArray("[True]") << K::NotJson;
    QTest::newRow("leading zero") << QByteArray("[01]") << K::NotJson;
    // A bare number at the root, so the rule on leading zeros is checked outside an array too, and
    // after a sign.
    QTest::newRow("negative leading zero") << QByteArray("-01") << K::NotJson;
    QTest::newRow("plus sign") << QByteArray("[+1]") << K::NotJson;
    QTest::newRow("minus alone") << QByteArray("[-]") << K::NotJson;
    QTest::newRow("point without digits") << QByteArray("[1.]") << K::NotJson;
    QTest::newRow("point first") << QByteArray("[.5]") << K::NotJson;
    QTest::newRow("exponent without digits") << QByteArray("[1e+]") << K::NotJson;
    QTest::newRow("hexadecimal") << QByteArray("[0x10]") << K::NotJson;
    QTest::newRow("not a number") << QByteArray("[NaN]") << K::NotJson;
    QTest::newRow("infinity") << QByteArray("[-Infinity]") << K::NotJson;
}

void StoreTextTest::refuses() {
    QFETCH(QByteArray, text);
    QFETCH(jsonq::JsonError::Kind, kind);
    try {
        parseJson(view(text));
        QFAIL("parsed");
    } catch (const jsonq::JsonError &e) {
        QCOMPARE(e.kind(), kind);
        // Each refusal must also turn into a StoreError with a text to show, so a kind without a
        // reason fails here.
        QVERIFY(!StoreError::fromJson(e).reason().isEmpty());
    }
}

// Strings are scanned several bytes at a time: where in such a stretch the closing quotation mark,
// an escaped one, a run of backslashes, a non-ASCII byte or a control character falls must not
// change what is read. `stored` is the string as written back; empty when it is refused.
void StoreTextTest::stringsEndWhereverTheyFall_data() {
    // The bytes between the quotation marks, exactly as a file would hold them, escapes included.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("plain") << QByteArray("x") << QByteArray("x");
    QTest::newRow("escaped quotation mark") << QByteArray(R"(\")") << QByteArray(R"(\")");
    // The two backslashes form one pair, so the quotation mark after them closes the string.
    // Looking only at the single byte before the mark would take it for an escaped one.
    QTest::newRow("escaped backslash before the end") << QByteArray(R"(\\)") << QByteArray(R"(\\)");
    // Of three backslashes the first two form a pair and the third escapes the quotation mark, so
    // the string goes on. An odd run escapes, an even run does not.
    QTest::newRow("escaped backslash and quotation mark")
        << QByteArray(R"(\\\")") << QByteArray(R"(\\\")");
    QTest::newRow("escaped quotation mark twice") << QByteArray(R"(\"\")") << QByteArray(R"(\"\")");
    QTest::newRow("non-ASCII UTF-8") << QByteArray("\xc3\xa9") << QByteArray(R"(\u00e9)");
    QTest::newRow("escaped letter") << QByteArray(R"(\u0041)") << QByteArray("A");
    QTest::newRow("escaped Chinese")
        << QByteArray(R"(\u6807\u7b7e)") << QByteArray(R"(\u6807\u7b7e)");
    // A default QByteArray as the stored form marks the row as one that must be refused.
    QTest::newRow("control character") << QByteArray("\x01") << QByteArray();
    QTest::newRow("line break") << QByteArray("\n") << QByteArray();
    QTest::newRow("backslash before a control character") << QByteArray("\\\x01") << QByteArray();
}

void StoreTextTest::stringsEndWhereverTheyFall() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, stored);
    // Moves the body through seventeen starting offsets, so it meets every position in a stretch
    // of up to sixteen bytes and also lies across the border between two.
    for (int before = 0; before <= 16; ++before) {
        // Varies how much text follows the body, from a quotation mark right behind it to a tail
        // just short of, equal to and just beyond eight bytes.
        for (int after : {0, 1, 7, 8, 9}) {
            const QByteArray inner = QByteArray(before, 'a') + body + QByteArray(after, 'b');
            // The second string shows that reading goes on right after the first one's end; a
            // misjudged end would swallow it or break the text.
            const QByteArray text = "[\"" + inner + "\", \"z\"]";
            const QByteArray where = "text: " + text;
            try {
                const QByteArray written = write(parseJson(view(text)));
                // Reached only when the text was accepted, which is wrong for a row without a
                // stored form. The message names the text, since one row covers 85 of them.
                QVERIFY2(!stored.isEmpty(), where.constData());
                QCOMPARE(written, "[\"" + QByteArray(before, 'a') + stored +
                                      QByteArray(after, 'b') + "\", \"z\"]");
            } catch (const jsonq::JsonError &e) {
                QVERIFY2(stored.isEmpty(), where.constData());
                QCOMPARE(e.kind(), jsonq::JsonError::Kind::NotJson);
            }
        }
    }
}

// Text already in the stored form is written back exactly as it was read.
void StoreTextTest::roundTripsByteForByte_data() {
    QTest::addColumn<QByteArray>("text");
    // Numbers are kept as written: turned into a double and back, 1.0 could come out as 1 and the
    // file would change at each save.
    QTest::newRow("integer with a point") << QByteArray("[1.0]");
    QTest::newRow("negative zero") << QByteArray("[-0]");
    QTest::newRow("negative zero with a point") << QByteArray("[-0.0]");
    QTest::newRow("exponent") << QByteArray("[1e2]");
    QTest::newRow("one tenth") << QByteArray("[0.1]");
    // No double holds this value, and the capital E has to stay as well, so only the number's own
    // text can give it back.
    QTest::newRow("beyond any double") << QByteArray("[1E400]");
    QTest::newRow("negative, beyond any double") << QByteArray(R"({"a": {"b": -1e999}})");
    QTest::newRow("big integer") << QByteArray("123456789012345678901234");
    // The first number is 2 to the power of 64 and the second is one below the smallest 64-bit
    // signed integer, so neither fits an integer type of that size.
    QTest::newRow("beyond uint64") << QByteArray("[18446744073709551616, -9223372036854775809]");
    QTest::newRow("negative exponents") << QByteArray("[1e-400, 2.5E-3, 5e-324, -1.5e-07]");
    QTest::newRow("explicit plus in the exponent") << QByteArray("[1E+2, 0e+0]");
    QTest::newRow("many digits") << QByteArray("[0.10000000000000000555111512312578270211815834]");
    QTest::newRow("lone high surrogate") << QByteArray(R"(["\ud800"])");
    QTest::newRow("lone low surrogate, text after it") << QByteArray(R"(["\udc00x"])");
    // An escape takes exactly four digits, so in the first string the A is a letter after the lone
    // unit d83d and not a fifth digit.
    QTest::newRow("high surrogate before a non-low unit")
        << QByteArray(R"(["\ud83dA", "\ud83d\u6807"])");
    // The first d83d stays alone and the second pairs with de00. Joining units too early or
    // dropping the first would change the bytes.
    QTest::newRow("high surrogate before a second high one")
        << QByteArray(R"(["\ud83d\ud83d\ude00"])");
    // Both halves are there but in the wrong order, so they form no character and stay two
    // separate units.
    QTest::newRow("low surrogate before a high one") << QByteArray(R"(["\ude00\ud83d"])");
    QTest::newRow("lone surrogates at start and end") << QByteArray(R"(["\udfffabc\ud800"])");
    QTest::newRow("lone surrogate in a key")
        << QByteArray(R"({"\udc00.txt": ["\ud800"], "file": {"a\udbff": []}})");
    // Replacing lone surrogates with a common substitute character would make these keys equal and
    // leave one member out of three.
    QTest::newRow("duplicate-free keys that differ by a surrogate only")
        << QByteArray(R"({"\ud800": 1, "\ud801": 2, "\udc00": 3})");
    QTest::newRow("deepest nesting allowed")
        << QByteArray(int(kMaxJsonDepth), '[') + QByteArray(int(kMaxJsonDepth), ']');
    QTest::newRow("deep objects") << QByteArray(R"({"a": {"a": {"a": {"a": [{}]}}}})");
}

void StoreTextTest::roundTripsByteForByte() {
    QFETCH(QByteArray, text);
    const JsonValue read = parseJson(view(text));
    QCOMPARE(write(read), text);
    // The bytes above show that the text survives; this shows that comparing two separately parsed
    // values works as well, including numbers no double can hold.
    QVERIFY(parseJson(storeText(read)) == read);
}

// A lone surrogate is one unit of the string, compared and shown like any other.
void StoreTextTest::loneSurrogatesAreHeldAsUnits() {
    const JsonValue read = parseJson(R"(["\ud800", "a\udc00", "\ud83d\ude00"])");
    const jsonq::JsonArray &a = read.array();
    QCOMPARE(a[0].string(), QString(QChar(0xD800)));
    QCOMPARE(a[1].string(), QStringLiteral("a") + QChar(0xDC00));
    // The two escapes of a pair give the same two units that Qt makes from the one code point.
    QCOMPARE(a[2].string(), QString::fromUcs4(U"\U0001F600"));
    QVERIFY(a[0] != a[1]);
}

// Equal strings of one parse are one shared string: every value holding it, in the document or
// taken out of it, keeps it for itself, and a change to one value leaves the others as they were.
// A string value holds its units however the QString it was made from held them (a literal, room
// to spare, a view of a buffer its owner changes later, a piece of a longer string), and a string
// taken out of it stays whole after the value, and the text it came from, are gone.
void StoreTextTest::aStringValueKeepsItsUnitsWhateverItWasMadeFrom() {
    // The zero unit would cut short a copy that stops at a terminator, and the lone surrogate
    // would not survive a conversion to UTF-8 and back.
    const QString expected = QStringLiteral("标签 a\"b") + QChar(0) + QChar(0xD800);
    // Stands for memory owned by someone else: QString::fromRawData wraps it without copying, so
    // later changes to the buffer show through that QString.
    std::vector<QChar> buffer(expected.begin(), expected.end());
    QString withRoom = expected;
    // Leaves the string with more capacity than it has units, so its length and the size of its
    // block differ.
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
    // Every source holds the same units, so this one text is expected for all of them.
    const QByteArray stored = "\"\\u6807\\u7b7e a\\\"b\\u0000\\ud800\"";
    for (const auto &source : sources) {
        // Held in an optional so that the value can be destroyed in the middle of the round while
        // the string taken from it lives on.
        std::optional<JsonValue> value(JsonValue(source.source));
        // Done after the value is made: a value that had kept the view instead of copying the
        // units would now read as a row of # signs.
        std::fill(buffer.begin(), buffer.end(), QChar(u'#')); // its owner changes the buffer
        QVERIFY2(value->string() == expected, source.made);
        QVERIFY2(value->stringView() == QStringView(expected), source.made);
        QVERIFY2(write(*value) == stored, source.made);
        const QString taken = value->string();
        value.reset();
        QVERIFY2(taken == expected, source.made);
        // Puts the units back, because the source that views this buffer is read only when its own
        // round begins and would otherwise supply # signs.
        buffer.assign(expected.begin(), expected.end());
    }
    // The empty string is a string, held without a block.
    const JsonValue empty{QString()};
    // Even a null QString makes a string value; it equals the value made from "" and differs from
    // a default-made JsonValue.
    QVERIFY(empty.isString());
    QVERIFY(empty.string().isEmpty());
    QCOMPARE(write(empty), QByteArray("\"\""));
    QVERIFY(empty == JsonValue(QStringLiteral("")));
    QVERIFY(empty != JsonValue());
}

// Copies values out of a parsed document, changes some and destroys the document. Whatever remains
// must keep its strings, and no change may reach another holder.
void StoreTextTest::sharedStringsLiveAsLongAsTheirLastValue() {
    // The first "a" is dropped while the parse runs, and with it some of the uses of "x".
    const QByteArray text =
        R"({"a": ["x", "x", "y"], "b": ["x", "\u0078", 1, ["x"], {"k": "x"}], "a": ["y", "x"]})";
    std::optional<JsonValue> doc = parseJson(view(text));
    JsonValue kept = doc->object().value(QStringLiteral("b"))->array()[1];
    // A copy of the array ["y", "x"]. Removing its second element and adding "z" leaves ["y", "z"]
    // here, while the document keeps its own array.
    jsonq::JsonArray list = doc->object().value(QStringLiteral("a"))->array();
    list.erase(list.begin() + 1);
    list.push_back(JsonValue(QStringLiteral("z")));
    QCOMPARE(write(*doc),
             QByteArray(R"({"a": ["y", "x"], "b": ["x", "x", 1, ["x"], {"k": "x"}]})"));
    JsonValue copy = *doc;
    // From here on kept, list and copy must live by themselves; a string freed with the document
    // would show up in the checks below.
    doc.reset();
    QCOMPARE(kept.string(), QStringLiteral("x"));
    QCOMPARE(write(JsonValue(list)), QByteArray(R"(["y", "z"])"));
    QCOMPARE(write(copy),
             QByteArray(R"({"a": ["y", "x"], "b": ["x", "x", 1, ["x"], {"k": "x"}]})"));
    // Replaces one of the places that hold "x". The other places in the copy and the value taken
    // out earlier must still read "x".
    copy.object().value(QStringLiteral("b"))->array()[0] = JsonValue::number(QStringLiteral("7"));
    QCOMPARE(write(copy), QByteArray(R"({"a": ["y", "x"], "b": [7, "x", 1, ["x"], {"k": "x"}]})"));
    QVERIFY(kept == JsonValue(QStringLiteral("x")));
    QVERIFY(kept != JsonValue::number(QStringLiteral("7")));
}

void StoreTextTest::duplicateKeys_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("small object") << QByteArray(R"({"a":1,"b":2,"a":3})")
                                  << QByteArray(R"({"a": 3, "b": 2})");
    QTest::newRow("same key spelt two ways")
        << QByteArray(R"({"a":1,"b":2,"\u0061":3})") << QByteArray(R"({"a": 3, "b": 2})");
    // Both spellings give the unit d800, so the third member replaces the first even though the
    // key is no valid character.
    QTest::newRow("lone surrogate keys")
        << QByteArray(R"({"\ud800":1,"x":2,"\uD800":3})") << QByteArray(R"({"\ud800": 3, "x": 2})");
    QByteArray large = "{";
    QByteArray largeStored = "{";
    // Members k0 to k19 in order. In the expected text k3 holds 99 and k17 holds 98, the last
    // values given, and both stay in their first places.
    for (int i = 0; i < 20; ++i) {
        large += QByteArray("\"k") + QByteArray::number(i) + "\": " + QByteArray::number(i) + ", ";
        largeStored += QByteArray("\"k") + QByteArray::number(i) + "\": " +
                       QByteArray::number(i == 3    ? 99
                                          : i == 17 ? 98
                                                    : i) +
                       (i < 19 ? ", " : "}");
    }
    // k3 comes back twice, so 99 has to win over 1 as well as over 3; k17 comes back with its k
    // written as an escape.
    large += R"("k3": 1, "\u006b17": 98, "k3": 99})";
    QTest::newRow("large object, keys given twice and three times") << large << largeStored;
    // The later "a" replaces the earlier object as a whole: x does not survive, as it would if the
    // two were merged. Inside the new object y is itself given twice.
    QTest::newRow("in a nested object") << QByteArray(R"({"a":{"x":1,"x":[2]},"a":{"y":{},"y":3}})")
                                        << QByteArray(R"({"a": {"y": 3}})");
    // A large object whose keys are all written as the store writes them need not compare them;
    // one written any other way, or an object inside, must still find the key given again.
    const auto largeWith = [](const QByteArray &first, const QByteArray &again,
                              const QByteArray &between = QByteArray()) {
        // Builds an object with the tested key at the front and again at the end, with k0 to k9 in
        // between to make it large. Any further members passed in must bring their own leading
        // comma.
        QByteArray text = "{" + first + ": 0";
        for (int i = 0; i < 10; ++i)
            text += ", \"k" + QByteArray::number(i) + "\": " + QByteArray::number(i);
        return text + between + ", " + again + ": 1}";
    };
    // The expected text after the tested key: the value 1, given last, in the first place, then
    // the ten other members.
    QByteArray largeKept = ": 1";
    for (int i = 0; i < 10; ++i)
        largeKept += ", \"k" + QByteArray::number(i) + "\": " + QByteArray::number(i);
    largeKept += "}";
    const struct {
        const char *name;
        // The key as first given, as given again and as written back. The last is spelt in the
        // stored form, whichever spelling the input used.
        QByteArray first, again, stored;
    } spellings[] = {
        {"spelt the same", R"("\u4e2d")", R"("\u4e2d")", R"("\u4e2d")"},
        {"raw UTF-8, then escaped", "\"\xE4\xB8\xAD\"", R"("\u4e2d")", R"("\u4e2d")"},
        {"escaped, then raw UTF-8", R"("\u4e2d")", "\"\xE4\xB8\xAD\"", R"("\u4e2d")"},
        {"upper-case digits", R"("\u4E2D")", R"("\u4e2d")", R"("\u4e2d")"},
        {"an escaped letter", R"("k")", R"("\u006b")", R"("k")"},
        {"an escaped solidus", R"("a/b")", R"("a\/b")", R"("a/b")"},
        {"a line break as a unit escape", R"("\n")", R"("\u000a")", R"("\n")"},
        {"a quotation mark as a unit escape", R"("\u0022")", R"("\"")", R"("\"")"},
        {"a tab as a unit escape", R"("\t")", R"("\u0009")", R"("\t")"},
        {"holding a raw DEL, then escaped", "\"a\x7F\"", R"("a\u007f")", R"("a\u007f")"},
        {"escaped, then holding a raw DEL", R"("a\u007f\n")", "\"a\x7F\\n\"", R"("a\u007f\n")"},
    };
    for (const auto &sp : spellings)
        QTest::newRow(qPrintable(QStringLiteral("large object, a key %1").arg(sp.name)))
            << largeWith(sp.first, sp.again) << "{" + sp.stored + largeKept;
    // The inner x must stay 2 and the outer one become 1, so keys of different objects may not be
    // mixed up. Cutting off the closing brace makes room to append the inner object.
    QTest::newRow("large object, the same key in an object inside it")
        << largeWith(R"("x")", R"("x")", R"(, "in": {"x": 2, "y": 3})")
        << "{\"x\"" + largeKept.chopped(1) + R"(, "in": {"x": 2, "y": 3}})";
}

void StoreTextTest::duplicateKeys() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stored);
    QCOMPARE(write(parseJson(view(text))), stored);
}

// A large object read with distinct keys is indexed at the parse or at its first lookup; either
// way every key is found, and an added or removed one too.
void StoreTextTest::lookupsFindEveryKey_data() {
    QTest::addColumn<bool>("indexKeys");
    QTest::newRow("indexed as it is read") << true;
    QTest::newRow("indexed at the first lookup") << false;
}

void StoreTextTest::lookupsFindEveryKey() {
    QFETCH(bool, indexKeys);
    QByteArray text = "{";
    for (int i = 0; i < 100; ++i)
        text += (i ? ", \"\\u540d" : "\"\\u540d") + QByteArray::number(i) +
                "\": " + QByteArray::number(i);
    text += "}";
    ParseOptions options;
    // Only the time at which the index is built may depend on this; both rows run the same checks
    // and expect the same results.
    options.indexKeys = indexKeys;
    JsonValue doc = parseJson(view(text), options);
    jsonq::JsonObject &object = doc.object();
    // Builds the key from characters, not escapes, so a lookup finds a member by its decoded text.
    const auto key = [](int i) { return QStringLiteral("名%1").arg(i); };
    for (int i = 0; i < 100; ++i) {
        const JsonValue *value = object.value(key(i));
        QVERIFY2(value && value->numberText() == QString::number(i), qPrintable(key(i)));
    }
    QVERIFY(!object.contains(key(100)));
    // One new key, one replaced value and one removed member: 100 + 1 - 1 leaves the size at 100.
    object.insert_or_assign(key(100), JsonValue::number(QStringLiteral("7")));
    object.insert_or_assign(key(5), JsonValue::number(QStringLiteral("8")));
    // Removing the first member moves all the others up by one place, so an index holding the old
    // places would give wrong members in the lookups below.
    QVERIFY(object.erase(key(0)));
    QCOMPARE(object.size(), std::size_t(100));
    QCOMPARE(object.value(key(100))->numberText(), QStringLiteral("7"));
    QCOMPARE(object.value(key(5))->numberText(), QStringLiteral("8"));
    QVERIFY(!object.contains(key(0)));
    // The order of the rest is kept: with key 0 gone, key 1 is first.
    QCOMPARE(object.begin()->key, key(1));
}

// Grown a member at a time, an object's index is added to and rebuilt at ever larger sizes: every
// key is still found, and no other.
void StoreTextTest::anObjectGrownMemberByMemberFindsEveryKey() {
    jsonq::JsonObject object;
    constexpr int kMembers = 20000;
    const auto key = [](int i) { return QStringLiteral("文件 %1").arg(i); };
    // Every key is new, so each insert_or_assign appends, and the size checked below must equal
    // the number of rounds.
    for (int i = 0; i < kMembers; ++i) {
        object.insert_or_assign(key(i), JsonValue::number(QString::number(i)));
        if (i % 997 == 0) // a lookup now and then: the index is built, then added to
            QVERIFY(object.contains(key(i / 2)));
    }
    QCOMPARE(object.size(), std::size_t(kMembers));
    for (int i = 0; i < kMembers; ++i) {
        const JsonValue *value = object.value(key(i));
        QVERIFY2(value && value->numberText() == QString::number(i), qPrintable(key(i)));
        // These keys, numbered 20000 to 39999, look like the stored ones but were never added, so
        // each must come back as absent.
        QVERIFY2(!object.contains(key(i + kMembers)), qPrintable(key(i + kMembers)));
    }
    QVERIFY(object.erase(key(7)));
    QVERIFY(!object.contains(key(7)));
    // The neighbour of the removed member, the first one whose place has changed, must still be
    // found with its own value.
    QCOMPARE(object.value(key(8))->numberText(), QStringLiteral("8"));
}

// The stack is bounded whatever the input: nesting past the limit is refused at once.
void StoreTextTest::nestingLimit() {
    const int limit = int(kMaxJsonDepth);
    // Arrays and objects count towards the same limit, so both are tried at the limit and one
    // level beyond it.
    for (const char *open : {"[", "{\"a\": "}) {
        const QByteArray o(open);
        const QByteArray close = o == "[" ? "]" : "}";
        QByteArray at = o.repeated(limit) + close.repeated(limit);
        // A member needs a value, so the innermost object is written as {}. It counts as a level
        // too: limit - 1 opened ones and this one make up the limit.
        if (o != "[")
            at = o.repeated(limit - 1) + "{}" + close.repeated(limit - 1);
        QCOMPARE(write(parseJson(view(at))), at);
        // The 0 gives the innermost level a value, so the text is valid JSON apart from its depth
        // and nothing else can cause the refusal.
        const QByteArray beyond = o.repeated(limit + 1) + "0" + close.repeated(limit + 1);
        QVERIFY_EXCEPTION_THROWN(parseJson(view(beyond)), jsonq::JsonError);
    }
}

// Found by fuzzing: storing the new `mark_all` through operator[] could rehash the document's
// members, after which the removal of a deleted tag worked through dangling references to `mark`
// and `file`.
void StoreTextTest::savingTagsKeepsTheDocumentWhole() {
    // The tag "a" is in the mark list, has an entry in mark, stands twice under x and is the only
    // tag under y, so taking it out touches each of these.
    const QByteArray text = R"({"mark_all": ["a", "b"], "mark": {"a": ["x"], "b": ["y"]}, )"
                            R"("file": {"x": ["a", "b", "a"], "y": ["a"]}, "file_all": ["x"]})";
    // Only the first "a" under x goes: ["a", "b", "a"] becomes ["b", "a"]. The list under y
    // becomes empty but its member stays, and file_all is untouched.
    const QByteArray expected = R"({"mark_all": ["b"], "mark": {"b": ["y"]}, )"
                                R"("file": {"x": ["b", "a"], "y": []}, "file_all": ["x"]})";
    JsonValue read = parseJson(view(text));
    // Made before the first save. It must not be changed by that save, and it must give the same
    // result when saved itself.
    JsonValue copy(read);
    saveTagList(read, {QStringLiteral("b")});
    QCOMPARE(write(read), expected);
    saveTagList(copy, {QStringLiteral("b")});
    QCOMPARE(write(copy), expected);
}

void StoreTextTest::fileErrorsCarryAReason() {
    TempProgramFolder folder;
    using K = StoreError::Kind;
    // Runs one call and returns the kind of the StoreError it throws. A call that throws nothing
    // yields BadShape, which no check below expects, so it fails too.
    const auto kindOf = [](auto &&call) {
        try {
            call();
        } catch (const StoreError &e) {
            return e.kind();
        }
        return K::BadShape; // never used by these calls
    };
    // Has to come before any writeData, while the folder still holds no data file.
    QCOMPARE(kindOf([] { JsonData::read_data(); }), K::Missing);
    folder.writeData("\xef\xbb\xbf{}");
    QCOMPARE(kindOf([] { JsonData::read_data(); }), K::NotJson);
    // The byte fe cannot occur anywhere in UTF-8, so the text is refused for its encoding although
    // its structure is sound.
    folder.writePaths("{\"\xfe\": 1}");
    QCOMPARE(kindOf([] { JsonData::read_path(); }), K::NotUtf8);
    // A directory under the file's name: something is there, so the kind is Unreadable and not
    // Missing.
    QDir(folder.path()).mkdir(QStringLiteral("dir.json"));
    QCOMPARE(kindOf([&] { readDocument(folder.filePath(QStringLiteral("dir.json"))); }),
             K::Unreadable);
    // Neither parent folder exists, so the failure lies in the writing; the text itself is valid.
    QCOMPARE(kindOf([&] {
                 JsonData::writeFile(folder.filePath(QStringLiteral("no/such/folder.json")), "{}");
             }),
             K::CannotWrite);
}

void StoreTextTest::failedWriteLeavesThePreviousFile_data() {
    // Both sizes are above the 1024 bytes the test allows, so both writes must fail, whether the
    // data waits in a buffer or not.
    QTest::addColumn<int>("size");
    // A text shorter than the file's buffer used to wait there until the commit, which did not
    // report the failed flush.
    QTest::newRow("shorter than a write buffer") << 4 * 1024;
    QTest::newRow("written straight through") << 64 * 1024;
}

void StoreTextTest::failedWriteLeavesThePreviousFile() {
    QFETCH(int, size);
#ifndef Q_OS_UNIX
    QSKIP("needs a file size limit");
#else
    TempProgramFolder folder;
    // At 21 bytes this is far below the limit, and it is written before the limit is set.
    const QByteArray before = "{\n  \"mark_all\": []\n}\n";
    folder.writeData(before);
    const std::string big(static_cast<std::size_t>(size), 'x');
    {
        // The limit object lives only in the try block, so it is gone before the folder is
        // examined and before the later write.
        bool threw = false;
        try {
            const FileSizeLimit limit(1024);
            // The quotation marks make the text a JSON string, so apart from its size there is
            // nothing wrong with it.
            JsonData::write_data("\"" + big + "\"");
        } catch (const StoreError &e) {
            threw = e.kind() == StoreError::Kind::CannotWrite;
        }
        QVERIFY(threw);
    }
    QCOMPARE(folder.data(), before);
    // Hidden files are listed as well, so a temporary file left behind by the failed write would
    // show up here.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("data.json")});

    // A failed write must not block the next one: with the limit gone, the same file takes new
    // content.
    JsonData::write_data(JsonData::emptyTagDocument());
    QCOMPARE(folder.data(), QByteArray::fromStdString(JsonData::emptyTagDocument()));
#endif
}

void StoreTextTest::ensureCreatesOnlyMissingOrBlankFiles_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("fails");
    const QByteArray empty = QByteArray::fromStdString(JsonData::emptyTagDocument());
    // With no file present the before column is not used; the row differs from "zero length" only
    // in that the file does not exist.
    QTest::newRow("missing") << false << QByteArray() << empty << false;
    QTest::newRow("zero length") << true << QByteArray() << empty << false;
    QTest::newRow("blank lines") << true << QByteArray("\n \t\r\n") << empty << false;
    // A valid document is left byte for byte as it is, not rewritten into the one-line stored
    // form.
    QTest::newRow("other layout kept") << true << QByteArray("{\n \"file\": {}\n}\n")
                                       << QByteArray("{\n \"file\": {}\n}\n") << false;
    // An array is no tag document, but it is valid JSON, so it is kept and no error is raised.
    QTest::newRow("another value kept") << true << QByteArray("[1]") << QByteArray("[1]") << false;
    // From this row on the content cannot be read, so an error is expected and the bytes must
    // still stay.
    QTest::newRow("broken JSON kept")
        << true << QByteArray("{\"mark_all\": [") << QByteArray("{\"mark_all\": [") << true;
    QTest::newRow("not UTF-8 kept")
        << true << QByteArray("[\"\xff\"]") << QByteArray("[\"\xff\"]") << true;
    QTest::newRow("byte-order mark kept")
        << true << QByteArray("\xef\xbb\xbf{}") << QByteArray("\xef\xbb\xbf{}") << true;
}

void StoreTextTest::ensureCreatesOnlyMissingOrBlankFiles() {
    QFETCH(bool, present);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, fails);
    TempProgramFolder folder;
    // Without this condition "missing" would turn into a file of zero length and both rows would
    // test the same case.
    if (present)
        folder.writeData(before);
    bool threw = false;
    try {
        // Opening and ensuring share one try block, so an error counts whichever of the two raises
        // it.
        CachedDocument doc(ProgramPaths::json_path());
        ensureDataFile(doc, JsonData::emptyTagDocument());
    } catch (const StoreError &) {
        threw = true;
    }
    QCOMPARE(threw, fails);
    // Checked after a failure too: replacing an unreadable file with an empty document would
    // destroy the user's tags.
    QCOMPARE(folder.data(), after);
}

// Unlike the APPLESS variant, this creates a QCoreApplication for the tests, without any graphical
// part.
QTEST_GUILESS_MAIN(StoreTextTest)
#include "tst_store_text.moc"
