// What the parser reads and what it refuses: white space, strings wherever they end, keys given
// twice, and the nesting limit.
#include "json/JsonError.h"
#include "json/JsonParser.h"
#include "json/JsonValue.h"
#include "json/JsonWriter.h"

#include "DocumentText.h"
#include <QtTest>

using namespace jsonq;

// Feeds byte strings to parseJson and checks either the text that the value gives when written
// back or the kind of JsonError thrown. Comparing written text covers values, key order and
// spelling in one go, but it makes the accepting tests depend on the writer's format too: a space
// after each colon and comma, and non-ASCII as lower-case unit escapes. Qt Test runs each _data
// slot first and then its namesake once per row. The error kind travels through such a row as a
// QVariant, which is why it is declared as a metatype here.
Q_DECLARE_METATYPE(jsonq::JsonError::Kind)

namespace {
using testdoc::view;
using testdoc::write;
} // namespace

// Holds no state between slots, so rows can be added, dropped or run singly without affecting one
// another.
class JsonParserTest : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void stringsEndWhereverTheyFall_data();
    void stringsEndWhereverTheyFall();
    void duplicateKeys_data();
    void duplicateKeys();
    void nestingLimit();
};

// `stored` is the writer's spelling, not a copy of the input: white space around the document
// vanishes, and a bare number is a whole document just as an array is.
void JsonParserTest::reads_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("white space around") << QByteArray(" \t\r\n{}\n\n") << QByteArray("{}");
    QTest::newRow("array") << QByteArray("[1]") << QByteArray("[1]");
    QTest::newRow("number") << QByteArray("42") << QByteArray("42");
    // Fails if the nesting limit is ever lowered below 400, whatever the constant says.
    QTest::newRow("deep but bounded") << QByteArray(400, '[') + QByteArray(400, ']')
                                      << QByteArray(400, '[') + QByteArray(400, ']');
    // A key given again keeps its first place and takes its last value: x goes 1, {"a":1}, "s" and
    // stays ahead of y, which goes 2, [].
    QTest::newRow("three keys twice") << QByteArray(R"({"x":1,"y":2,"x":{"a":1},"y":[],"x":"s"})")
                                      << QByteArray(R"({"x": "s", "y": []})");
}

void JsonParserTest::reads() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stored);
    QCOMPARE(write(parseJson(view(text))), stored);
}

// Each row pins the kind as well as the refusal. Input with nothing but white space is Blank,
// bytes that are no valid UTF-8 are NotUtf8, and the rest is NotJson.
void JsonParserTest::refuses_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<jsonq::JsonError::Kind>("kind");
    using K = jsonq::JsonError::Kind;
    QTest::newRow("empty") << QByteArray() << K::Blank;
    QTest::newRow("blanks only") << QByteArray(" \t\r\n") << K::Blank;
    // The mark is valid UTF-8 (U+FEFF), so the kind is NotJson; it is neither skipped nor counted
    // as white space.
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf{}") << K::NotJson;
    QTest::newRow("invalid UTF-8 in a string") << QByteArray("[\"\xff\"]") << K::NotUtf8;
    // C0 AF would decode to 0x2F, a plain solidus, which UTF-8 allows only as the single byte.
    QTest::newRow("overlong UTF-8") << QByteArray("[\"\xc0\xaf\"]") << K::NotUtf8;
    // ED A0 80 would decode to U+D800. Surrogates are refused as raw bytes, though a lone one
    // written as an escape is accepted, as the duplicate key rows show.
    QTest::newRow("UTF-8 surrogate") << QByteArray("[\"\xed\xa0\x80\"]") << K::NotUtf8;
    // E6 announces three bytes, but the closing quotation mark stands where the third should be.
    QTest::newRow("cut-off UTF-8") << QByteArray("[\"\xe6\xa0\"]") << K::NotUtf8;
    // One complete value is not enough: what follows it may only be white space.
    QTest::newRow("trailing data") << QByteArray("{} {}") << K::NotJson;
    QTest::newRow("trailing comma") << QByteArray("[1,]") << K::NotJson;
    QTest::newRow("truncated") << QByteArray(R"({"mark_all": [)") << K::NotJson;
    QTest::newRow("single quotes") << QByteArray("['a']") << K::NotJson;
    QTest::newRow("comment") << QByteArray("{} // x") << K::NotJson;
    // Deep enough to exhaust the stack of a recursive parser that did not count its depth.
    QTest::newRow("nested too deep")
        << QByteArray(100000, '[') + QByteArray(100000, ']') << K::NotJson;
    QTest::newRow("lone surrogate as UTF-8 bytes")
        << QByteArray("[\"a\xed\xb0\x80\"]") << K::NotUtf8;
    // The limit is spelt out as a number here, so raising it to 513 or more breaks this row, while
    // nestingLimit follows the constant.
    QTest::newRow("nested one deeper than the limit")
        << QByteArray(513, '[') + QByteArray(513, ']') << K::NotJson;
    // The raw literal hands the backslash itself to the parser; the quotation mark then comes
    // where the third digit is due.
    QTest::newRow("escape cut short") << QByteArray(R"(["\u12"])") << K::NotJson;
    QTest::newRow("escape not hexadecimal") << QByteArray(R"(["\u12g4"])") << K::NotJson;
    QTest::newRow("unknown escape") << QByteArray(R"(["\x41"])") << K::NotJson;
    QTest::newRow("raw control character") << QByteArray("[\"a\tb\"]") << K::NotJson;
    QTest::newRow("string not closed") << QByteArray(R"(["abc)") << K::NotJson;
    // The input ends right after the backslash, so there is no byte left for the escape to take.
    QTest::newRow("backslash at the end") << QByteArray(R"(["abc\)") << K::NotJson;
    QTest::newRow("key not a string") << QByteArray(R"({a: 1})") << K::NotJson;
    QTest::newRow("colon missing") << QByteArray(R"({"a" 1})") << K::NotJson;
    QTest::newRow("literal cut short") << QByteArray("[tru]") << K::NotJson;
    QTest::newRow("literal in capitals") << QByteArray("[True]") << K::NotJson;
    QTest::newRow("leading zero") << QByteArray("[01]") << K::NotJson;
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

// QFAIL leaves by returning, not by throwing, so the handler below never mistakes it for a
// refusal. An exception of another type is not caught here and counts as a failure in Qt Test.
void JsonParserTest::refuses() {
    QFETCH(QByteArray, text);
    QFETCH(jsonq::JsonError::Kind, kind);
    try {
        parseJson(view(text));
        QFAIL("parsed");
    } catch (const jsonq::JsonError &e) {
        QCOMPARE(e.kind(), kind);
    }
}

// Strings are scanned several bytes at a time: where in such a stretch the closing quotation mark,
// an escaped one, a run of backslashes, a non-ASCII byte or a control character falls must not
// change what is read. `stored` is the string as written back; empty when it is refused.
void JsonParserTest::stringsEndWhereverTheyFall_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("plain") << QByteArray("x") << QByteArray("x");
    QTest::newRow("escaped quotation mark") << QByteArray(R"(\")") << QByteArray(R"(\")");
    // With no filler after it, the closing quotation mark follows two backslashes. They pair up,
    // so the mark does end the string; looking at just the one byte before it would get this
    // wrong.
    QTest::newRow("escaped backslash before the end") << QByteArray(R"(\\)") << QByteArray(R"(\\)");
    // The opposite case: of three backslashes the first two pair up and the third escapes the
    // mark, so the string goes on.
    QTest::newRow("escaped backslash and quotation mark")
        << QByteArray(R"(\\\")") << QByteArray(R"(\\\")");
    QTest::newRow("escaped quotation mark twice") << QByteArray(R"(\"\")") << QByteArray(R"(\"\")");
    // C3 A9 is U+00E9, accepted raw but written back as an escape.
    QTest::newRow("non-ASCII UTF-8") << QByteArray("\xc3\xa9") << QByteArray(R"(\u00e9)");
    QTest::newRow("escaped letter") << QByteArray(R"(\u0041)") << QByteArray("A");
    QTest::newRow("escaped Chinese")
        << QByteArray(R"(\u6807\u7b7e)") << QByteArray(R"(\u6807\u7b7e)");
    QTest::newRow("control character") << QByteArray("\x01") << QByteArray();
    QTest::newRow("line break") << QByteArray("\n") << QByteArray();
    // The byte after a backslash is taken as part of an escape, and must still be refused there.
    QTest::newRow("backslash before a control character") << QByteArray("\\\x01") << QByteArray();
}

void JsonParserTest::stringsEndWhereverTheyFall() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, stored);
    // Seventeen neighbouring starting points put the body at every offset of a stretch of up to 16
    // bytes.
    for (int before = 0; before <= 16; ++before) {
        // These lengths place the closing mark directly behind the body, one byte on, and just
        // short of, at and just past eight bytes on.
        for (int after : {0, 1, 7, 8, 9}) {
            const QByteArray inner = QByteArray(before, 'a') + body + QByteArray(after, 'b');
            // The second string shows that reading resumed at the right byte: an end found too
            // early or too late would spoil "z" or the comma before it.
            const QByteArray text = "[\"" + inner + "\", \"z\"]";
            const QByteArray where = "text: " + text;
            try {
                const QByteArray written = write(parseJson(view(text)));
                // Reaching this line means the text was accepted, which is wrong for a row with an
                // empty `stored`. The message carries the whole text, since the row name does not
                // tell which pair of lengths failed.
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

void JsonParserTest::duplicateKeys_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("small object") << QByteArray(R"({"a":1,"b":2,"a":3})")
                                  << QByteArray(R"({"a": 3, "b": 2})");
    QTest::newRow("same key spelt two ways")
        << QByteArray(R"({"a":1,"b":2,"\u0061":3})") << QByteArray(R"({"a": 3, "b": 2})");
    // Unpaired surrogates make usable keys too, and the case of their hexadecimal digits does not
    // tell them apart.
    QTest::newRow("lone surrogate keys")
        << QByteArray(R"({"\ud800":1,"x":2,"\uD800":3})") << QByteArray(R"({"\ud800": 3, "x": 2})");
    // Twenty keys k0 to k19, then three repeats. k3 goes 3, 1, 99 and k17 goes 17, 98 through an
    // escaped spelling; both stay in their first places, so the expected text still counts up from
    // k0.
    QByteArray large = "{";
    QByteArray largeStored = "{";
    for (int i = 0; i < 20; ++i) {
        large += QByteArray("\"k") + QByteArray::number(i) + "\": " + QByteArray::number(i) + ", ";
        largeStored += QByteArray("\"k") + QByteArray::number(i) + "\": " +
                       QByteArray::number(i == 3    ? 99
                                          : i == 17 ? 98
                                                    : i) +
                       (i < 19 ? ", " : "}");
    }
    large += R"("k3": 1, "\u006b17": 98, "k3": 99})";
    QTest::newRow("large object, keys given twice and three times") << large << largeStored;
    // The second "a" replaces the first outright. Merging the two objects would leave x in the
    // result.
    QTest::newRow("in a nested object") << QByteArray(R"({"a":{"x":1,"x":[2]},"a":{"y":{},"y":3}})")
                                        << QByteArray(R"({"a": {"y": 3}})");
    // A large object whose keys are all written as the store writes them need not compare them;
    // one written any other way, or an object inside, must still find the key given again.
    const auto largeWith = [](const QByteArray &first, const QByteArray &again,
                              const QByteArray &between = QByteArray()) {
        QByteArray text = "{" + first + ": 0";
        for (int i = 0; i < 10; ++i)
            text += ", \"k" + QByteArray::number(i) + "\": " + QByteArray::number(i);
        return text + between + ", " + again + ": 1}";
    };
    // The expected text behind the key under test: value 1 from the repeat, then k0 to k9
    // unchanged.
    QByteArray largeKept = ": 1";
    for (int i = 0; i < 10; ++i)
        largeKept += ", \"k" + QByteArray::number(i) + "\": " + QByteArray::number(i);
    largeKept += "}";
    const struct {
        const char *name;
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
    // The inner x must neither count as the repeat nor take the outer value: the outer one ends as
    // 1, the inner one stays 2. The closing brace is chopped off the expected text to make room
    // for the inner object.
    QTest::newRow("large object, the same key in an object inside it")
        << largeWith(R"("x")", R"("x")", R"(, "in": {"x": 2, "y": 3})")
        << "{\"x\"" + largeKept.chopped(1) + R"(, "in": {"x": 2, "y": 3}})";
}

void JsonParserTest::duplicateKeys() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stored);
    QCOMPARE(write(parseJson(view(text))), stored);
}

// The stack is bounded whatever the input: nesting past the limit is refused at once.
void JsonParserTest::nestingLimit() {
    const int limit = int(kMaxJsonDepth);
    // Arrays and objects are tried separately, as each must count towards the depth. The space
    // after the colon matches the writer's, so the input can serve as its own expected text.
    for (const char *open : {"[", "{\"a\": "}) {
        const QByteArray o(open);
        const QByteArray close = o == "[" ? "]" : "}";
        QByteArray at = o.repeated(limit) + close.repeated(limit);
        // An object needs a value after its colon, so the innermost level is an empty object:
        // limit - 1 wrappers and {} make exactly the limit.
        if (o != "[")
            at = o.repeated(limit - 1) + "{}" + close.repeated(limit - 1);
        QCOMPARE(write(parseJson(view(at))), at);
        // The 0 gives the innermost level a value, leaving the depth as the sole reason to refuse.
        const QByteArray beyond = o.repeated(limit + 1) + "0" + close.repeated(limit + 1);
        QVERIFY_EXCEPTION_THROWN(parseJson(view(beyond)), jsonq::JsonError);
    }
}

// Needs no display: the application object is a QCoreApplication.
QTEST_GUILESS_MAIN(JsonParserTest)
#include "tst_json_parser.moc"
