// Writes that fail at the disk: a save whose flush or whose rename fails is a failed save that
// leaves the old file byte for byte and no temporary file, and the file tag editor's save across
// its two documents, with its rollback of the tag document.
#include "DiskFaults.h"
#include "TempProgramFolder.h"
#include "rules/TwoDocumentSave.h"
#include "store/CachedDocument.h"
#include "store/JsonData.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"
#include "json/JsonWriter.h"

#include <QDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>

using namespace tagstore;

namespace {

using Fault = DiskFaults::Save;

// Serves both as the file each test writes and as the one name files() may return after a save
// when path.json is absent.
const QString kData = QStringLiteral("data.json");

} // namespace

// Qt Test stores each data column as a QVariant, so both enums need a metatype before addColumn
// and QFETCH can carry them.
Q_DECLARE_METATYPE(DiskFaults::Save)
Q_DECLARE_METATYPE(FileTagSaveOutcome::Result)

class StoreWritesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test row and cleanup() after it, so no row sees files or
    // faults from another.
    void init();
    void cleanup();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void fileTagSave_data();
    void fileTagSave();
    void snapshotKeepsWhatASaveReplaced();

private:
    // The names in the program folder: the data files and nothing beside them.
    QStringList files() const {
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // is noticed. Sorting by name gives the fixed order that fileTagSave() compares against.
        return QDir(program->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    std::unique_ptr<TempProgramFolder> program;
};

void StoreWritesTest::init() {
    // A skip here also leaves out the test body, so no test runs with faults that cannot be
    // injected.
    if (!DiskFaults::available())
        QSKIP("disk faults are injected on Linux only");
    program = std::make_unique<TempProgramFolder>();
}

void StoreWritesTest::cleanup() {
    // The armed fault is static state and outlives a test that returned early at a failed
    // comparison, so it is cleared here and not at the end of each test. Resetting an empty
    // pointer does nothing, which covers an init() that stopped before making the folder.
    DiskFaults::clear();
    program.reset();
}

void StoreWritesTest::failedWriteKeepsTheOldFile_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("error");
    // The flush is tried with two error numbers, because the test looks for the system's text for
    // that very number in the reported reason.
    QTest::newRow("flush, disk full") << Fault::TagFlush << ENOSPC;
    QTest::newRow("flush, input/output error") << Fault::TagFlush << EIO;
    QTest::newRow("rename into place") << Fault::TagRename << EACCES;
}

void StoreWritesTest::failedWriteKeepsTheOldFile() {
    QFETCH(Fault, fault);
    QFETCH(int, error);
    // The line breaks and indentation matter: a file that was parsed and written again, not left
    // alone, would probably differ in its bytes.
    const QByteArray old = "{\n  \"mark_all\": [\"old\"]\n}\n";
    program->write(kData, old);
    // Armed only after the old file is in place, so that the preparing write cannot be the one
    // that fails.
    DiskFaults::failSaves(fault, error);

    try {
        JsonData::write_data(R"({"mark_all": ["new"]})");
        QFAIL("a write the disk did not take was reported as done");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::CannotWrite);
        // The reason must carry the system's text for the injected number, so the save has to keep
        // that number until the message is built; a later call that changed errno would show up
        // here.
        QVERIFY2(e.reason().contains(QString::fromLocal8Bit(std::strerror(error))),
                 qPrintable(e.reason()));
        QVERIFY2(e.reason().contains(QDir::toNativeSeparators(program->filePath(kData))),
                 qPrintable(e.reason()));
    }
    // The sum lets one check serve the flush rows and the rename row. Zero would mean that the
    // fault was never reached and the test proved nothing; two would mean a second failing
    // attempt.
    QCOMPARE(DiskFaults::failedFlushes() + DiskFaults::failedRenames(), 1);
    QCOMPARE(program->data(), old);
    QCOMPARE(files(), QStringList{kData});

    DiskFaults::clear(); // the same write goes through once the disk takes it
    JsonData::write_data(R"({"mark_all": ["new"]})");
    // The text is stored exactly as passed in, with no new layout.
    QCOMPARE(program->data(), QByteArray(R"({"mark_all": ["new"]})"));
}

// Each row gives the two files before the save, the fault, the expected result and the two files
// afterwards. An empty saved column stands for the starting text, so the rows that expect
// NothingSaved leave both empty.
void StoreWritesTest::fileTagSave_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("paths"); // empty: path.json is missing
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<FileTagSaveOutcome::Result>("result");
    QTest::addColumn<QByteArray>("savedData"); // empty: as before
    QTest::addColumn<QByteArray>("savedPaths");

    using R = FileTagSaveOutcome::Result;
    // In another layout, so that putting it back is seen to be byte for byte.
    const QByteArray data = "{\n  \"mark_all\": [\"A\"],\n  \"file\": {\"b\": [\"A\"]}\n}\n";
    // The new entry "/d/a" joins the folder "/d" and the name "a" that fileTagSave() passes. In
    // the new tag document "a" comes after "b", and mark_all stays ["A"] although the file also
    // gets the tag "B".
    const QByteArray paths = R"({"b": "/d/b"})";
    const QByteArray newData = R"({"mark_all": ["A"], "file": {"b": ["A"], "a": ["A", "B"]}})";
    const QByteArray newPaths = R"({"b": "/d/b", "a": "/d/a"})";

    QTest::newRow("both stored") << data << paths << Fault::None << R::Saved << newData << newPaths;
    // The path text breaks off after the colon and cannot be parsed. The tag document is sound,
    // yet it must stay unchanged as well.
    QTest::newRow("path document broken") << data << QByteArray("{\"b\": ") << Fault::None
                                          << R::NothingSaved << QByteArray() << QByteArray();
    QTest::newRow("path document missing")
        << data << QByteArray() << Fault::None << R::NothingSaved << QByteArray() << QByteArray();
    // A missing "file" member is not created by the save; it stops it, and path.json stays as it
    // was too.
    QTest::newRow("tag document without file")
        << QByteArray(R"({"mark_all": ["A"]})") << paths << Fault::None << R::NothingSaved
        << QByteArray() << QByteArray();
    QTest::newRow("tag write fails at the flush")
        << data << paths << Fault::TagFlush << R::NothingSaved << QByteArray() << QByteArray();
    QTest::newRow("tag write fails at the rename")
        << data << paths << Fault::TagRename << R::NothingSaved << QByteArray() << QByteArray();
    QTest::newRow("path write fails at the flush, the tags never replace their file")
        << data << paths << Fault::PathFlush << R::NothingSaved << QByteArray() << QByteArray();
    // Ends with the same bytes as the flush row above, but here the new tags had already replaced
    // their file, so the old layout has to be restored exactly.
    QTest::newRow("path write fails at the rename, the tags are put back")
        << data << paths << Fault::PathRename << R::NothingSaved << QByteArray() << QByteArray();
    QTest::newRow("path and tag flushes both fail, neither file changes")
        << data << paths << Fault::PathFlushThenTagFlush << R::NothingSaved << QByteArray()
        << QByteArray();
    // The one row where the files end up apart: data.json holds the new tags while path.json keeps
    // its old text. The result must then be TagsOnly, so that the caller learns of the half-done
    // save.
    QTest::newRow("path write fails, putting the tags back fails too (rename)")
        << data << paths << Fault::PathRenameThenTagRename << R::TagsOnly << newData
        << QByteArray();
}

void StoreWritesTest::fileTagSave() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, paths);
    QFETCH(Fault, fault);
    QFETCH(FileTagSaveOutcome::Result, result);
    QFETCH(QByteArray, savedData);
    QFETCH(QByteArray, savedPaths);
    program->writeData(data);
    // An empty column means that no path.json is made at all, not that an empty one is written.
    if (!paths.isEmpty())
        program->writePaths(paths);
    CachedDocument tags(ProgramPaths::json_path());
    CachedDocument pathDoc(ProgramPaths::file_path());
    // Armed after both files are written, so only the save under test can meet the fault. The
    // single flush faults report a full disk, all other rows pass EIO.
    DiskFaults::failSaves(fault,
                          fault == Fault::TagFlush || fault == Fault::PathFlush ? ENOSPC : EIO);

    const FileTagSaveOutcome outcome = saveFileTags(tags, pathDoc, "a", "/d", {"A", "B"});

    QCOMPARE(outcome.result, result);
    // A reason is present exactly when the result is not Saved, so TagsOnly has to explain itself
    // too.
    QCOMPARE(outcome.reason.isEmpty(), result == FileTagSaveOutcome::Result::Saved);
    QCOMPARE(program->data(), savedData.isEmpty() ? data : savedData);
    QCOMPARE(program->paths(), savedPaths.isEmpty() ? paths : savedPaths);
    // Listed in name order, data.json before path.json, to match files(). With path.json missing
    // at the start, the failed save must not have created it.
    QStringList expectedFiles{kData};
    if (!paths.isEmpty())
        expectedFiles << QStringLiteral("path.json");
    QCOMPARE(files(), expectedFiles);
    // What the cache holds afterwards agrees with the file.
    DiskFaults::clear();
    // Both sides pass through storeText(), so values are compared and not layout. After a
    // rollback, a cache still holding the new tags would differ from the freshly read file.
    QCOMPARE(QByteArray::fromStdString(storeText(tags.read())),
             QByteArray::fromStdString(storeText(JsonData::read_data())));
}

// The editor's OK puts the tags back from a snapshot of the file taken before its save: on Linux
// the replaced file itself, held open, elsewhere a copy.
void StoreWritesTest::snapshotKeepsWhatASaveReplaced() {
    program->writeData("{\"old\": 1}");
    // Taken before the write below; the snapshot must go on giving the old text after the file at
    // that path is replaced.
    FileSnapshot snapshot(ProgramPaths::json_path());

    JsonData::writeFile(ProgramPaths::json_path(), "{\"newer\": 2}");
    QCOMPARE(snapshot.readAll(), QByteArray("{\"old\": 1}"));
    // The second read must give the whole text again. With a file held open, the first read leaves
    // the position at the end, so readAll() has to go back to the start.
    QCOMPARE(snapshot.readAll(), QByteArray("{\"old\": 1}"));
    QCOMPARE(program->data(), QByteArray("{\"newer\": 2}"));

    // With the file gone there is nothing to hold, and a new snapshot must throw instead of
    // standing for an empty file.
    QFile::remove(ProgramPaths::json_path());
    QVERIFY_EXCEPTION_THROWN(FileSnapshot{ProgramPaths::json_path()}, StoreError);
}

// Sets up a QCoreApplication without any GUI, so no display is needed.
QTEST_GUILESS_MAIN(StoreWritesTest)
#include "tst_store_writes.moc"
