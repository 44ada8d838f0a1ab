// A data file read through the parse cache: whatever the file holds now is what a read returns.
#include "CachedDocument.h"
#include "StoreError.h"
#include "StoreText.h"
#include "TempProgramFolder.h"

#include <QtTest>

namespace {
// Brings a value into the stored text form, so documents that differ only in layout compare equal.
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
};

void CachedDocumentTest::seesEveryChangeOfTheBytes_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("same size, one byte") << QByteArray(R"({"a": 1})") << QByteArray(R"({"a": 2})");
    QTest::newRow("same bytes again") << QByteArray(R"(["x"])") << QByteArray(R"(["x"])");
    QTest::newRow("other layout") << QByteArray(R"({"a":1})") << QByteArray("{\n \"b\": 1\n}");
    // Larger files are compared piece by piece: a change far into the file must still be seen.
    const QByteArray big = "[\"" + QByteArray(3 << 20, 'x') + "\", 1]";
    // The text ends in `", 1]`, so size - 2 is the digit 1. Replacing it keeps the size at just
    // over 3 MiB and changes a single byte near the end.
    QTest::newRow("large, last byte of a value")
        << big << QByteArray(big).replace(big.size() - 2, 1, "2");
    // Inserting before the closing bracket turns `1]` into `1, 3]`.
    QTest::newRow("large, grown") << big << QByteArray(big).insert(big.size() - 1, ", 3");
    // Removes the three characters `, 1`, which leaves a valid array with the string alone.
    QTest::newRow("large, cut") << big << QByteArray(big).remove(big.size() - 4, 3);
}

void CachedDocumentTest::seesEveryChangeOfTheBytes() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    TempProgramFolder folder;
    folder.writeData(first);
    CachedDocument doc(folder.filePath("data.json"));
    // Fills the cache before the file changes and checks that a repeated read gives the same
    // document. Without it, the read after the change would have nothing stale to return.
    QCOMPARE(text(doc.read()), text(doc.read()));
    // Written behind the cache's back, within the same clock tick: only the bytes tell.
    folder.writeData(second);
    // A new object has read nothing yet, so it supplies the expected value from the file as it
    // stands now.
    CachedDocument fresh(folder.filePath("data.json"));
    QCOMPARE(text(doc.read()), text(fresh.read()));
}

void CachedDocumentTest::aFailedReadForgetsTheDocument() {
    TempProgramFolder folder;
    folder.writeData(R"({"a": 1})");
    CachedDocument doc(folder.filePath("data.json"));
    doc.read();
    // Cut off after the colon, so the file is there but does not parse; removing it below covers
    // the other way a read can fail.
    folder.writeData(R"({"a": )");
    QVERIFY_EXCEPTION_THROWN(doc.read(), StoreError);
    QVERIFY(QFile::remove(folder.filePath("data.json")));
    QVERIFY_EXCEPTION_THROWN(doc.read(), StoreError);
    // These are the very bytes of the first good read, so the document must come back after two
    // failures in between.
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
            // The value is altered before the throw, so a 99 in the later read would show that the
            // half-made edit had reached the remembered document.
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
        // The file is swapped for a folder only after the edit has changed its document, so the
        // failure comes from write() and not from loading. The block ends the edit's life before
        // doc is read again.
        CachedDocument::Edit edit(doc);
        edit.doc().object()[QStringLiteral("a")] = JsonValue::number(QStringLiteral("2"));
        QVERIFY(QFile::remove(target));
        QVERIFY(QDir().mkpath(target)); // a folder in the file's place cannot be replaced
        QVERIFY_EXCEPTION_THROWN(edit.write(), StoreError);
    }
    // rmdir removes only an empty folder, so this also checks that the failed write left nothing
    // inside it.
    QVERIFY(QDir().rmdir(target));
    folder.write("sub/data.json", R"({"a": 1})");
    // The file holds 1 again, while the edit that failed had set 2; reading 2 here would mean the
    // unsaved value was remembered.
    QCOMPARE(text(doc.read()), QByteArray(R"({"a": 1})"));
}

QTEST_APPLESS_MAIN(CachedDocumentTest)
#include "tst_cached_document.moc"
