// A data file read through the parse cache: whatever the file holds now is what a read returns.
#include "FileSizeLimit.h"
#include "StoreSteps.h"
#include "TempProgramFolder.h"
#include "store/CachedDocument.h"
#include "store/JsonData.h"
#include "store/StoreError.h"
#include "json/JsonWriter.h"

#include <QtTest>

using namespace tagstore;
using jsonq::JsonValue;
using jsonq::storeText;

namespace {
QByteArray text(const JsonValue &v) {
    return QByteArray::fromStdString(storeText(v));
}
} // namespace

class CachedDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void seesEveryChangeOfTheBytes_data();
    void seesEveryChangeOfTheBytes();
    void aFailedReadForgetsTheDocument();
    void changeWritesTheStoredForm();
    void aDroppedEditIsNotRemembered();
    void aFailedWriteIsNotRemembered();
    void aWriteCutShortMidwayChangesNothing();
    void oneSharedDocumentPerFile();
    void everySaveLeavesWhatAFreshParseReads_data();
    void everySaveLeavesWhatAFreshParseReads();
    void ensureCreatesOnlyWhatHoldsNoValue_data();
    void ensureCreatesOnlyWhatHoldsNoValue();
};

void CachedDocumentTest::seesEveryChangeOfTheBytes_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("same size, one byte") << QByteArray(R"({"a": 1})") << QByteArray(R"({"a": 2})");
    QTest::newRow("same bytes again") << QByteArray(R"(["x"])") << QByteArray(R"(["x"])");
    QTest::newRow("other layout") << QByteArray(R"({"a":1})") << QByteArray("{\n \"b\": 1\n}");
    // Larger files are compared piece by piece: a change far into the file must still be seen.
    const QByteArray big = "[\"" + QByteArray(3 << 20, 'x') + "\", 1]";
    QTest::newRow("large, last byte of a value")
        << big << QByteArray(big).replace(big.size() - 2, 1, "2");
    QTest::newRow("large, first byte of a value") << big << QByteArray(big).replace(2, 1, "y");
    // Either side of where the file is cut into pieces for comparing.
    QTest::newRow("large, last byte of a piece")
        << big << QByteArray(big).replace(int(Fingerprint::kPiece) - 1, 1, "y");
    QTest::newRow("large, first byte of a piece")
        << big << QByteArray(big).replace(int(Fingerprint::kPiece), 1, "y");
    // A piece is read a quarter of a megabyte at a time.
    QTest::newRow("large, within a piece's second read")
        << big << QByteArray(big).replace((256 << 10) + 1, 1, "y");
    QTest::newRow("large, last byte of a read in the second piece")
        << big << QByteArray(big).replace(int(Fingerprint::kPiece) + 3 * (256 << 10) - 1, 1, "y");
    QTest::newRow("large, grown") << big << QByteArray(big).insert(big.size() - 1, ", 3");
    QTest::newRow("large, cut") << big << QByteArray(big).remove(big.size() - 4, 3);
}

void CachedDocumentTest::seesEveryChangeOfTheBytes() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    TempProgramFolder folder;
    folder.writeData(first);
    CachedDocument doc(folder.filePath("data.json"));
    QCOMPARE(text(doc.read()), text(doc.read()));
    // Written behind the cache's back, within the same clock tick: only the bytes tell.
    folder.writeData(second);
    CachedDocument fresh(folder.filePath("data.json"));
    QCOMPARE(text(doc.read()), text(fresh.read()));
}

void CachedDocumentTest::aFailedReadForgetsTheDocument() {
    TempProgramFolder folder;
    folder.writeData(R"({"a": 1})");
    CachedDocument doc(folder.filePath("data.json"));
    doc.read();
    folder.writeData(R"({"a": )");
    QVERIFY_EXCEPTION_THROWN(doc.read(), StoreError);
    QVERIFY(QFile::remove(folder.filePath("data.json")));
    QVERIFY_EXCEPTION_THROWN(doc.read(), StoreError);
    folder.writeData(R"({"a": 1})");
    QCOMPARE(text(doc.read()), QByteArray(R"({"a": 1})"));
}

void CachedDocumentTest::changeWritesTheStoredForm() {
    TempProgramFolder folder;
    folder.writeData("{\"a\":[1],\n\"b\":\"\xE6\x96\x87\"}");
    CachedDocument doc(folder.filePath("data.json"));
    doc.change([](JsonValue &v) {
        v.object()[QStringLiteral("a")].array().push_back(JsonValue::number(QStringLiteral("2")));
    });
    QCOMPARE(folder.data(), QByteArray(R"({"a": [1, 2], "b": "\u6587"})"));
    QCOMPARE(text(doc.read()), folder.data());
}

void CachedDocumentTest::aDroppedEditIsNotRemembered() {
    TempProgramFolder folder;
    folder.writeData(R"({"a": 1})");
    CachedDocument doc(folder.filePath("data.json"));
    try {
        doc.change([](JsonValue &v) {
            v.object()[QStringLiteral("a")] = JsonValue::number(QStringLiteral("99"));
            throw StoreError(StoreError::Kind::BadShape, QStringLiteral("refused half-way"));
        });
        QFAIL("the rule's failure must reach the caller");
    } catch (const StoreError &) {
    }
    QCOMPARE(folder.data(), QByteArray(R"({"a": 1})"));
    QCOMPARE(text(doc.read()), QByteArray(R"({"a": 1})"));
}

void CachedDocumentTest::aFailedWriteIsNotRemembered() {
    TempProgramFolder folder;
    folder.writeData(R"({"a": 1})");
    // A folder where the file should be: every write of it fails.
    CachedDocument doc(folder.filePath("sub/data.json"));
    folder.write("sub/data.json", R"({"a": 1})");
    doc.read();
    const QString target = folder.filePath("sub/data.json");
    {
        CachedDocument::Edit edit(doc);
        edit.doc().object()[QStringLiteral("a")] = JsonValue::number(QStringLiteral("2"));
        QVERIFY(QFile::remove(target));
        QVERIFY(QDir().mkpath(target)); // a folder in the file's place cannot be replaced
        QVERIFY_EXCEPTION_THROWN(edit.write(), StoreError);
    }
    QVERIFY(QDir().rmdir(target));
    folder.write("sub/data.json", R"({"a": 1})");
    QCOMPARE(text(doc.read()), QByteArray(R"({"a": 1})"));
}

namespace {
// A store whose text runs to several megabytes, written out a part at a time: many short names
// with characters escaped across the parts' edges, and one name longer than a part.
QByteArray largeStore() {
    QByteArray text = "{\"file\": {";
    for (int i = 0; i < 60000; ++i)
        text += "\"\xE6\x96\x87 " + QByteArray::number(i) + "\": [\"t\"], ";
    return text + "\"" + QByteArray(3 << 20, 'y') + "\": []}, \"n\": 1}";
}
} // namespace

void CachedDocumentTest::aWriteCutShortMidwayChangesNothing() {
#ifdef Q_OS_UNIX
    TempProgramFolder folder;
    folder.writeData(largeStore());
    const QByteArray before = folder.data();
    CachedDocument doc(folder.filePath("data.json"));
    const QByteArray parsed = text(doc.read());
    try {
        const FileSizeLimit limit(3 << 20); // a full disk part of the way through the new text
        doc.change([](JsonValue &v) { v.object()["n"] = JsonValue::number(QStringLiteral("2")); });
        QFAIL("the failed write must be reported");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::CannotWrite);
    }
    QCOMPARE(folder.data(), before);
    QCOMPARE(text(doc.read()), parsed);
#else
    QSKIP("no file size limit to set here");
#endif
}

void CachedDocumentTest::oneSharedDocumentPerFile() {
    TempProgramFolder folder;
    const std::shared_ptr<CachedDocument> data = CachedDocument::of(folder.filePath("data.json"));
    QCOMPARE(CachedDocument::of(folder.path() + "/./sub/../data.json"), data);
    QVERIFY(CachedDocument::of(folder.filePath("path.json")) != data);

    // What one holder saves, every other holder reads, without a parse in between.
    folder.writeData(R"({"a": 1})");
    std::shared_ptr<CachedDocument> other = CachedDocument::of(folder.filePath("data.json"));
    QCOMPARE(text(other->read()), QByteArray(R"({"a": 1})"));
    data->change([](JsonValue &v) { v.object()["b"] = "x"; });
    QCOMPARE(text(other->read()), QByteArray(R"({"a": 1, "b": "x"})"));

    // Released documents are made anew; a holder keeps its own and still reads the file.
    CachedDocument::releaseAll();
    QVERIFY(CachedDocument::of(folder.filePath("data.json")) != data);
    folder.writeData(R"({"c": 2})");
    QCOMPARE(text(data->read()), QByteArray(R"({"c": 2})"));
}

// A change in memory, written, must be exactly what the file now holds: the next operation gets
// the document from memory and would otherwise work on a store that is not on disk.
void CachedDocumentTest::everySaveLeavesWhatAFreshParseReads_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("store form") << QByteArray(R"({"file": {"a": ["x"]}, "n": 1})");
    QTest::newRow("other layout, non-ASCII and numbers")
        << QByteArray("{\n \"file\": {\"\xE6\x96\x87\": []},\n \"n\": -1.5e3, \"t\": true}");
    QTest::newRow("key given twice") << QByteArray(R"({"file": {}, "n": 1, "n": [2]})");
    QTest::newRow("characters above U+FFFF")
        << QByteArray("{\"file\": {\"\xF0\x9F\x98\x80\": [\"\\ud83d\\ude00\"]}}");
    QTest::newRow("several megabytes") << largeStore();
}

void CachedDocumentTest::everySaveLeavesWhatAFreshParseReads() {
    QFETCH(QByteArray, before);
    TempProgramFolder folder;
    folder.writeData(before);
    const QString path = folder.filePath("data.json");
    std::shared_ptr<CachedDocument> doc = CachedDocument::of(path);
    const auto matchesTheFile = [&] {
        const JsonValue fresh = readDocument(path);
        return text(doc->read()) == text(fresh) && text(fresh) == folder.data();
    };
    doc->change([](JsonValue &) {});
    QVERIFY(matchesTheFile());
    doc->change([](JsonValue &v) { v.object()["file"].object()["新"] = jsonq::JsonArray{"t"}; });
    QVERIFY(matchesTheFile());
    doc->change([](JsonValue &v) { v.object().erase("n"); });
    QVERIFY(matchesTheFile());
}

// Only a file that is missing or holds nothing but white space is given the empty document; any
// other content, a broken one included, is left byte for byte.
void CachedDocumentTest::ensureCreatesOnlyWhatHoldsNoValue_data() {
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("fails");
    const QByteArray empty = QByteArray::fromStdString(JsonData::emptyTagDocument());
    QTest::newRow("missing") << QByteArray() << true << empty << false;
    QTest::newRow("zero bytes") << QByteArray() << false << empty << false;
    QTest::newRow("only blanks") << QByteArray(" \n\t ") << false << empty << false;
    QTest::newRow("blank lines") << QByteArray("\n \t\r\n") << false << empty << false;
    QTest::newRow("another layout")
        << QByteArray("[1,\n2]\n") << false << QByteArray("[1,\n2]\n") << false;
    QTest::newRow("other layout kept") << QByteArray("{\n \"file\": {}\n}\n") << false
                                       << QByteArray("{\n \"file\": {}\n}\n") << false;
    QTest::newRow("another value kept") << QByteArray("[1]") << false << QByteArray("[1]") << false;
    QTest::newRow("broken") << QByteArray("{\"a\": ") << false << QByteArray("{\"a\": ") << true;
    QTest::newRow("broken JSON kept")
        << QByteArray("{\"mark_all\": [") << false << QByteArray("{\"mark_all\": [") << true;
    QTest::newRow("not UTF-8 kept")
        << QByteArray("[\"\xff\"]") << false << QByteArray("[\"\xff\"]") << true;
    QTest::newRow("byte-order mark kept")
        << QByteArray("\xef\xbb\xbf{}") << false << QByteArray("\xef\xbb\xbf{}") << true;
}

void CachedDocumentTest::ensureCreatesOnlyWhatHoldsNoValue() {
    QFETCH(QByteArray, content);
    QFETCH(bool, missing);
    QFETCH(QByteArray, after);
    QFETCH(bool, fails);
    TempProgramFolder folder;
    if (!missing)
        folder.writeData(content);
    std::shared_ptr<CachedDocument> doc = CachedDocument::of(folder.filePath("data.json"));
    if (fails)
        QVERIFY_EXCEPTION_THROWN(ensureDataFile(*doc, JsonData::emptyTagDocument()), StoreError);
    else
        ensureDataFile(*doc, JsonData::emptyTagDocument());
    QCOMPARE(folder.data(), after);
    if (!fails)
        QCOMPARE(text(doc->read()), text(readDocument(folder.filePath("data.json"))));
}

QTEST_APPLESS_MAIN(CachedDocumentTest)
#include "tst_cached_document.moc"
