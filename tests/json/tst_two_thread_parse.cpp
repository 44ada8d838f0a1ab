// A large text is read on two threads: the second reads the members of an object from a guessed
// member start (near secondThreadFrom()). Whatever stands there, the document (or the error) is
// the one a single thread reads.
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

// Members `"kN": "xx…", ` from `first` on, exactly `bytes` long (the last value padded).
QByteArray fillerMembers(int first, qsizetype bytes) {
    QByteArray out;
    for (int i = first;; ++i) {
        const QByteArray member = "\"k" + QByteArray::number(i) + "\": \"x\", ";
        if (bytes - out.size() < 2 * member.size()) {
            const qsizetype pad = bytes - out.size() - member.size();
            out += "\"k" + QByteArray::number(i) + "\": \"x" + QByteArray(pad, 'x') + "\", ";
            return out;
        }
        out += member;
    }
}

// An object of over a megabyte where the second thread's guess starts `into` bytes into
// `atGuess`, with `before` at its start and `after` at its end.
QByteArray objectAround(const QByteArray &before, const QByteArray &atGuess,
                        const QByteArray &after = "\"end\": 0", qsizetype into = 0) {
    constexpr qsizetype kTotal = 1536 * 1024;
    const QByteArray head =
        "{" + before +
        fillerMembers(0, qsizetype(secondThreadFrom(kTotal)) - 1 - before.size() - into);
    const QByteArray tail = after + "}";
    QByteArray text = head + atGuess +
                      fillerMembers(1000000, kTotal - head.size() - atGuess.size() - tail.size()) +
                      tail;
    Q_ASSERT(text.size() == kTotal);
    return text;
}

// An object whose first member is an array of numbers that ends 1 KiB past the guess's start.
QByteArray arrayAcrossTheGuess() {
    const QByteArray array = "{\"arr\": [" + QByteArray("0, ").repeated(150000) + "0], ";
    const QByteArray tail = "\"end\": 0}";
    qsizetype total = array.size() + 1024 * 1024;
    while (qsizetype(secondThreadFrom(std::size_t(total))) != array.size() - 1024)
        total += qsizetype(secondThreadFrom(std::size_t(total))) < array.size() - 1024 ? 1 : -1;
    return array + fillerMembers(0, total - array.size() - tail.size()) + tail;
}

QByteArray nestedArrays(int depth) {
    return QByteArray("[").repeated(depth) + "0" + QByteArray("]").repeated(depth);
}

JsonValue parse(const QByteArray &text, bool oneThread) {
    ParseOptions options;
    options.oneThread = oneThread;
    return parseJson(bytesView(text), options);
}

// What the parse refused, and for a text that is not JSON what it met and where, as the user is
// told of it; empty when it read the text.
QString failureOf(const QByteArray &text, bool oneThread) {
    try {
        parse(text, oneThread);
    } catch (const JsonError &e) {
        if (e.kind() != JsonError::Kind::NotJson)
            return QStringLiteral("kind %1").arg(int(e.kind()));
        return QStringLiteral("not JSON: fault %1 at byte %2")
            .arg(int(e.fault()))
            .arg(static_cast<qulonglong>(e.offset()));
    }
    return QString();
}

} // namespace

class TwoThreadParseTest : public QObject {
    Q_OBJECT
private slots:
    void readsWhatOneThreadReads_data();
    void readsWhatOneThreadReads();
    void failsAsOneThreadFails_data();
    void failsAsOneThreadFails();
    void keysOfTheSecondHalfShareTheFirstHalfsStrings();
    void runsTheWorkAlongsideOnceBeforeItReturns();
    void splitsOnlyALargeText_data();
    void splitsOnlyALargeText();
};

void TwoThreadParseTest::readsWhatOneThreadReads_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("a member starts where the guess starts")
        << objectAround("", "\"m\": [1, \"a\"], ");
    QTest::newRow("blanks and line breaks between members")
        << objectAround("", "\"m\"\n\t:\r\n {\"n\": null}\n,\n  ");
    // The guess starts at `["a,"` and takes the closing quotation mark of "a," for a member's
    // start: the other thread reads `", "` as a key and fails further on.
    QTest::newRow("a string that ends in a comma")
        << objectAround("", "\"m\": [\"a,\", \":\"], ", "\"end\": 0", 5);
    QTest::newRow("the guess starts inside a string of escaped quotation marks")
        << objectAround("", "\"m\": \"x\\\", \\\"n\\\": 1, \\\"o\\\": \", ", "\"end\": 0", 7);
    QTest::newRow("the guess starts inside an array: the member after it is taken")
        << arrayAcrossTheGuess();
    QTest::newRow("a key given in both halves keeps its first place and takes its last value")
        << objectAround("\"dup\": 1, ", "\"m\": 2, ", "\"dup\": 3");
    QTest::newRow("a key given in both halves, spelt two ways")
        << objectAround("\"d\\u0075p\": 1, ", "\"m\": 2, ", "\"dup\": 3");
    QTest::newRow("a key given in both halves, objects keyed alike among the second half's values")
        << objectAround("\"dup\": 1, ", "\"m\": {\"dup\": 0, \"m\": 0}, ", "\"dup\": 3");
    QTest::newRow("lone surrogate escapes in keys and values of the second half")
        << objectAround("", "\"\\ud800\": \"\\udfff\", \"\\u4e2d\\u6587\": [\"\\ud83d\"], ");
    QTest::newRow("the split object nested in another")
        << "[{\"outer\": " + objectAround("", "\"m\": {}, ") + "}, 1]";
    QTest::newRow("nested as deep as allowed, counted from the document's top")
        << "[" +
               objectAround("",
                            "\"m\": 1, \"deep\": " + nestedArrays(int(kMaxJsonDepth) - 2) + ", ") +
               "]";
    QTest::newRow("numbers keep their text") << objectAround("", "\"m\": -0.50e+007, ");
    QTest::newRow("nothing like a member near the guess")
        << "[\"" + QByteArray(1536 * 1024, 'z') + "\", {\"a\": 1, \"b\": 2}]";
}

void TwoThreadParseTest::readsWhatOneThreadReads() {
    QFETCH(QByteArray, text);
    const JsonValue one = parse(text, true);
    const JsonValue two = parseJson(bytesView(text));
    QVERIFY(two == one);
    QCOMPARE(storeText(two), storeText(one));
}

void TwoThreadParseTest::failsAsOneThreadFails_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("a syntax error in the second half")
        << objectAround("", "\"m\": 1, ", "\"end\": tru");
    QTest::newRow("a control character in a key of the second half")
        << objectAround("", "\"m\": 1, \"a\tb\": 2, ");
    QTest::newRow("invalid UTF-8 in the second half") << objectAround("", "\"m\": \"\xC3\x28\", ");
    QTest::newRow("a byte-order mark") << "\xEF\xBB\xBF" + objectAround("", "\"m\": 1, ");
    QTest::newRow("nesting beyond the limit, counted from the document's top")
        << "[" +
               objectAround("",
                            "\"m\": 1, \"deep\": " + nestedArrays(int(kMaxJsonDepth) - 1) + ", ") +
               "]";
    QTest::newRow("content after the document") << objectAround("", "\"m\": 1, ") + " 0";
    QTest::newRow("an object that never closes")
        << objectAround("", "\"m\": 1, ").chopped(1) + ", ";
}

void TwoThreadParseTest::failsAsOneThreadFails() {
    QFETCH(QByteArray, text);
    const QString expected = failureOf(text, true);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(failureOf(text, false), expected);
}

// A name stands in a list and as a key of a large object; read on either thread, the key is the
// list's string, held once.
void TwoThreadParseTest::keysOfTheSecondHalfShareTheFirstHalfsStrings() {
    QByteArray names = "[";
    QByteArray files = "{";
    for (int i = 0; i < 60000; ++i) {
        const QByteArray name = "\"\\u6587\\u4ef6" + QByteArray::number(i) + ".txt\"";
        names += (i ? ", " : "") + name;
        files += (i ? ", " : "") + name + ": [\"tag\"]";
    }
    const QByteArray text = "{\"file_all\": " + names + "], \"file\": " + files + "}}";
    const JsonValue doc = parseJson(bytesView(text));
    QVERIFY(doc == parse(text, true));
    const JsonArray &all = doc.object().value(QStringLiteral("file_all"))->array();
    const JsonObject &file = doc.object().value(QStringLiteral("file"))->object();
    QCOMPARE(file.size(), all.size());
    std::size_t i = 0;
    for (const JsonMember &member : file) {
        QCOMPARE(member.key, all[i].string());
        QCOMPARE(member.key.constData(), all[i].string().constData());
        ++i;
    }
}

// Whether the other thread took its part, left it, failed or never started, the work given to be
// run alongside the parse is done once, and done when the parse returns or throws.
void TwoThreadParseTest::runsTheWorkAlongsideOnceBeforeItReturns() {
    const struct {
        QByteArray text;
        bool oneThread;
    } cases[] = {
        {objectAround("", "\"m\": 1, "), false},
        {objectAround("", "\"m\": 1, "), true},
        {objectAround("", "\"m\": [\"a,\", \":\"], ", "\"end\": 0", 5), false},
        {objectAround("", "\"m\": 1, ", "\"end\": tru"), false},
        {"{\"small\": 1}", false},
    };
    for (const auto &c : cases) {
        std::atomic<int> runs{0};
        try {
            ParseOptions options;
            options.oneThread = c.oneThread;
            options.sideWork = [&runs] {
                QThread::msleep(20); // still running when the parse itself is done
                ++runs;
            };
            parseJson(bytesView(c.text), options);
        } catch (const jsonq::JsonError &) {
            // a failed parse (the syntax error) has not run it: only the other thread would
        }
        QVERIFY(runs <= 1);
        if (!c.text.endsWith("tru}"))
            QCOMPARE(runs.load(), 1);
    }
}

// The side work runs on the parse's second thread exactly where the parse was split: a text of
// kSplitParseFrom bytes or more, unless one thread is asked for. What the split read is the
// document a single thread reads.
void TwoThreadParseTest::splitsOnlyALargeText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("oneThread");
    QTest::addColumn<bool>("split");
    const QByteArray large = objectAround("", "\"m\": 1, ");
    QTest::newRow("large") << large << false << true;
    QTest::newRow("large, one thread asked for") << large << true << false;
    QByteArray justBelow =
        "{\"a\": \"" + QByteArray(qsizetype(jsonq::kSplitParseFrom) - 10, 'x') + "\"}";
    Q_ASSERT(justBelow.size() == qsizetype(jsonq::kSplitParseFrom) - 1);
    QTest::newRow("one byte below the threshold") << justBelow << false << false;
    QTest::newRow("small") << QByteArray("{\"small\": 1}") << false << false;
}

void TwoThreadParseTest::splitsOnlyALargeText() {
    QFETCH(QByteArray, text);
    QFETCH(bool, oneThread);
    QFETCH(bool, split);
    // A machine of one core never splits.
    split = split && std::thread::hardware_concurrency() >= 2;
    std::thread::id ranOn;
    ParseOptions options;
    options.oneThread = oneThread;
    options.sideWork = [&ranOn] { ranOn = std::this_thread::get_id(); };
    const JsonValue two = parseJson(bytesView(text), options);
    QCOMPARE(ranOn != std::this_thread::get_id(), split);
    ParseOptions single;
    single.oneThread = true;
    QVERIFY(two == parseJson(bytesView(text), single));
}

QTEST_GUILESS_MAIN(TwoThreadParseTest)
#include "tst_two_thread_parse.moc"
