// A followed document reads another program's change while the program is idle: the next read
// finds it parsed. Whatever the read ahead meets, a read still tells what the file holds, and a
// dialog's event loop never sees the document change under it.
#include "TempProgramFolder.h"
#include "store/CachedDocument.h"
#include "store/JsonData.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"

#include <QtTest>

namespace {
const QByteArray kBefore = R"({"mark_all": ["旧"], "file_all": [], "mark": {}, "file": {}})";
const QByteArray kAfter = R"({"mark_all": ["新", "外部"], "file_all": [], "mark": {}, "file": {}})";

QString firstTag(const jsonq::JsonValue &doc) {
    return doc.object().value(QStringLiteral("mark_all"))->array()[0].string();
}

// Where the parse put the document's members: a document parsed again has them elsewhere.
const void *membersOf(const jsonq::JsonValue &doc) {
    return &*doc.object().begin();
}

// How another program writes the file.
enum class OutsideWrite { Replaced, InPlace, RemovedThenMade };

void writeOutside(const QString &path, const QByteArray &bytes, OutsideWrite how) {
    if (how == OutsideWrite::Replaced) {
        JsonData::writeFile(path, bytesView(bytes));
        return;
    }
    if (how == OutsideWrite::RemovedThenMade) {
        QVERIFY(QFile::remove(path));
        QTest::qWait(50);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // In two steps, as a program writing a large file does.
    const qsizetype half = bytes.size() / 2;
    QCOMPARE(file.write(bytes.left(half)), half);
    file.flush();
    QTest::qWait(20);
    QCOMPARE(file.write(bytes.mid(half)), bytes.size() - half);
}

std::shared_ptr<CachedDocument> followed(const TempProgramFolder &folder) {
    folder.writeData(kBefore);
    std::shared_ptr<CachedDocument> doc = CachedDocument::of(ProgramPaths::json_path());
    doc->read();
    doc->followOutsideChanges();
    return doc;
}

// Turns the event loop until the change has been seen and the read ahead has ended.
bool settles(const CachedDocument &doc) {
    QTest::qWait(100);
    return QTest::qWaitFor([&doc] { return !doc.readingAhead(); }, 10000);
}
} // namespace

Q_DECLARE_METATYPE(OutsideWrite)

class ReadAheadTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { CachedDocument::releaseAll(); }
    void outsideChangeIsReadAhead_data();
    void outsideChangeIsReadAhead();
    void brokenChangeIsToldByTheRead();
    void dialogLoopKeepsTheDocument();
};

void ReadAheadTest::outsideChangeIsReadAhead_data() {
    QTest::addColumn<OutsideWrite>("how");
    QTest::newRow("replaced") << OutsideWrite::Replaced;
    QTest::newRow("written in place") << OutsideWrite::InPlace;
    QTest::newRow("removed, then made again") << OutsideWrite::RemovedThenMade;
}

void ReadAheadTest::outsideChangeIsReadAhead() {
    QFETCH(OutsideWrite, how);
    TempProgramFolder folder;
    std::shared_ptr<CachedDocument> doc = followed(folder);
    writeOutside(ProgramPaths::json_path(), kAfter, how);
    QVERIFY(settles(*doc));
    QVERIFY(doc->held());
    QCOMPARE(firstTag(*doc->held()), QStringLiteral("新"));
    // The read finds it parsed.
    const void *parsedAhead = membersOf(*doc->held());
    QCOMPARE(membersOf(doc->read()), parsedAhead);

    // The program's own save is the file the document holds, and a second outside change is
    // followed as the first was.
    doc->change([](jsonq::JsonValue &) {});
    writeOutside(ProgramPaths::json_path(), kBefore, how);
    QVERIFY(settles(*doc));
    QCOMPARE(firstTag(*doc->held()), QStringLiteral("旧"));
    QCOMPARE(firstTag(doc->read()), QStringLiteral("旧"));
}

void ReadAheadTest::brokenChangeIsToldByTheRead() {
    TempProgramFolder folder;
    std::shared_ptr<CachedDocument> doc = followed(folder);
    writeOutside(ProgramPaths::json_path(), R"({"mark_all": [)", OutsideWrite::Replaced);
    QVERIFY(settles(*doc));
    QVERIFY_EXCEPTION_THROWN(doc->read(), StoreError);
    // Mended by the other program: read again in full.
    writeOutside(ProgramPaths::json_path(), kAfter, OutsideWrite::Replaced);
    QVERIFY(settles(*doc));
    QCOMPARE(firstTag(doc->read()), QStringLiteral("新"));
}

void ReadAheadTest::dialogLoopKeepsTheDocument() {
    TempProgramFolder folder;
    std::shared_ptr<CachedDocument> doc = followed(folder);
    const void *before = membersOf(*doc->held());
    // The program's own loop, and a dialog's within it: a window may hold the document meanwhile.
    bool keptInDialog = false;
    QEventLoop program;
    QTimer::singleShot(0, &program, [&] {
        QEventLoop dialog;
        writeOutside(ProgramPaths::json_path(), kAfter, OutsideWrite::Replaced);
        QTimer::singleShot(2000, &dialog, [&] {
            keptInDialog = doc->held() && membersOf(*doc->held()) == before;
            dialog.quit();
        });
        dialog.exec();
        program.quit();
    });
    program.exec();
    QVERIFY(keptInDialog);
    QCOMPARE(firstTag(doc->read()), QStringLiteral("新"));
}

QTEST_GUILESS_MAIN(ReadAheadTest)
#include "tst_read_ahead.moc"
