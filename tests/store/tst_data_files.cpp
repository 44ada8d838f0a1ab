// The data files read and written whole: every failure carries a reason the user can read, and a
// write that fails leaves the file it was to replace.
#include "FileSizeLimit.h"
#include "StoreSteps.h"
#include "TempProgramFolder.h"
#include "store/JsonData.h"
#include "store/StoreError.h"
#include "json/JsonError.h"
#include "json/JsonParser.h"

#include <QtTest>

using jsonq::parseJson;

// Checks how the data files fail, in three steps: text that will not parse, files that cannot be
// read or written, and a write cut off partway. The parse and write tests run once per row of the
// table their `_data` twin fills. Failures are compared by StoreError::Kind, which is registered
// here so that it can be a column of such a table.
Q_DECLARE_METATYPE(StoreError::Kind)

class DataFilesTest : public QObject {
    Q_OBJECT
private slots:
    void refusedTextsCarryAReason_data();
    void refusedTextsCarryAReason();
    void fileErrorsCarryAReason();
    void failedWriteLeavesThePreviousFile_data();
    void failedWriteLeavesThePreviousFile();
};

// Each way a text can fail to be one JSON value, as the user is told of it.
void DataFilesTest::refusedTextsCarryAReason_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<StoreError::Kind>("kind");
    using K = StoreError::Kind;
    QTest::newRow("empty") << QByteArray() << K::Blank;
    QTest::newRow("blanks only") << QByteArray(" \t\r\n") << K::Blank;
    QTest::newRow("invalid UTF-8 in a string") << QByteArray("[\"\xff\"]") << K::NotUtf8;
    // The three bytes are valid UTF-8, so the text is refused as JSON and not for its encoding.
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf{}") << K::NotJson;
    QTest::newRow("trailing data") << QByteArray("{} {}") << K::NotJson;
    QTest::newRow("truncated") << QByteArray(R"({"mark_all": [)") << K::NotJson;
    // The brackets balance, 513 opened and 513 closed, so only the depth can be the reason for the
    // refusal.
    QTest::newRow("nested too deep") << QByteArray(513, '[') + QByteArray(513, ']') << K::NotJson;
    QTest::newRow("string not closed") << QByteArray(R"(["abc)") << K::NotJson;
    QTest::newRow("raw control character") << QByteArray("[\"a\tb\"]") << K::NotJson;
    // A raw literal, so the parser meets the backslash and the x themselves; the tab in the row
    // above is a real tab byte.
    QTest::newRow("unknown escape") << QByteArray(R"(["\x41"])") << K::NotJson;
    QTest::newRow("literal cut short") << QByteArray("[tru]") << K::NotJson;
}

void DataFilesTest::refusedTextsCarryAReason() {
    QFETCH(QByteArray, text);
    QFETCH(StoreError::Kind, kind);
    try {
        parseJson(bytesView(text));
        QFAIL("parsed");
    } catch (const jsonq::JsonError &e) {
        const StoreError error = StoreError::fromJson(e);
        QCOMPARE(error.kind(), kind);
        QVERIFY(!error.reason().isEmpty());
        // An offset of 3, for example, must appear in the reason as 4.
        if (kind == StoreError::Kind::NotJson) // the byte where it stopped, counted from 1
            QVERIFY2(error.reason().contains(QString::number(e.offset() + 1)),
                     qPrintable(error.reason()));
    }
}

void DataFilesTest::fileErrorsCarryAReason() {
    TempProgramFolder folder;
    using K = StoreError::Kind;
    // Gives the kind of the StoreError a call throws. A call that throws nothing yields BadShape,
    // which matches none of the kinds expected below, so the comparison fails.
    const auto kindOf = [](auto &&call) {
        try {
            call();
        } catch (const StoreError &e) {
            return e.kind();
        }
        return K::BadShape; // never used by these calls
    };
    // Must come before the first writeData(), while the folder has no data file yet.
    QCOMPARE(kindOf([] { JsonData::read_data(); }), K::Missing);
    folder.writeData("\xef\xbb\xbf{}");
    QCOMPARE(kindOf([] { JsonData::read_data(); }), K::NotJson);
    folder.writePaths("{\"\xfe\": 1}");
    QCOMPARE(kindOf([] { JsonData::read_path(); }), K::NotUtf8);
    // A folder under the file's name: the path exists, so the kind is Unreadable and not Missing.
    QDir(folder.path()).mkdir(QStringLiteral("dir.json"));
    QCOMPARE(kindOf([&] { readDocument(folder.filePath(QStringLiteral("dir.json"))); }),
             K::Unreadable);
    QCOMPARE(kindOf([&] {
                 JsonData::writeFile(folder.filePath(QStringLiteral("no/such/folder.json")), "{}");
             }),
             K::CannotWrite);
}

void DataFilesTest::failedWriteLeavesThePreviousFile_data() {
    QTest::addColumn<int>("size");
    // A text shorter than the file's buffer used to wait there until the commit, which did not
    // report the failed flush.
    QTest::newRow("shorter than a write buffer") << 4 * 1024;
    QTest::newRow("written straight through") << 64 * 1024;
}

void DataFilesTest::failedWriteLeavesThePreviousFile() {
    QFETCH(int, size);
#ifndef Q_OS_UNIX
    QSKIP("needs a file size limit");
#else
    TempProgramFolder folder;
    const QByteArray before = "{\n  \"mark_all\": []\n}\n";
    folder.writeData(before);
    const std::string big(static_cast<std::size_t>(size), 'x');
    {
        bool threw = false;
        try {
            // The limit lasts only for this block, so the write at the end of the test is free of
            // it. Either size passes it: with its quotes the smaller text is 4098 bytes against
            // 1024.
            const FileSizeLimit limit(1024);
            JsonData::write_data("\"" + big + "\"");
        } catch (const StoreError &e) {
            threw = e.kind() == StoreError::Kind::CannotWrite;
        }
        QVERIFY(threw);
    }
    QCOMPARE(folder.data(), before);
    // Hidden files are listed too, so a partly written temporary file left behind would show up
    // here.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("data.json")});

    // A failed write must not stand in the way of the next one.
    JsonData::write_data(JsonData::emptyTagDocument());
    QCOMPARE(folder.data(), QByteArray::fromStdString(JsonData::emptyTagDocument()));
#endif
}

QTEST_GUILESS_MAIN(DataFilesTest)
#include "tst_data_files.moc"
