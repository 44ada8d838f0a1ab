// Start-up on a real application object: the data files it creates or leaves alone, the sheet
// and the icon it applies.
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "store/CachedDocument.h"
#include "store/JsonData.h"
#include "store/ProgramPaths.h"
#include "store/StartupRead.h"
#include "windows/select_window.h"
#include "json/JsonValue.h"

#include <QFileInfo>
#include <QtTest>

namespace {
const QByteArray emptyTags(R"({"mark_all": [], "file_all": [], "mark": {}, "file": {}})");
}

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void freshFolderGetsTheEmptyDocuments();
    void readableFilesAreNotRewritten();
    void blankFilesAreFilled_data();
    void blankFilesAreFilled();
    void brokenFileIsKeptAndReported_data();
    void brokenFileIsKeptAndReported();
    void bothBrokenFilesAreReported();
    void aClickBeforeTheReportGetsOneNotice_data();
    void aClickBeforeTheReportGetsOneNotice();
    void readStartedBeforeStartUp_data();
    void readStartedBeforeStartUp();
    void brokenFileOfAClosedWindowIsNotReported();
    void firstReadSeesTheFileAsItIsNow_data();
    void firstReadSeesTheFileAsItIsNow();
    void aFileMendedSinceItsReadIsNotReported();
    void missingLooksAreNoFailure();
    void programFolderIsTheExecutablesFolder_data();
    void programFolderIsTheExecutablesFolder();
    void filesLieInTheProgramFolder_data();
    void filesLieInTheProgramFolder();
    void longPathPrefixIsDropped_data();
    void longPathPrefixIsDropped();
};

void StartupTest::cleanup() {
    qApp->setStyleSheet(QString());
    qApp->setWindowIcon(QIcon());
}

void StartupTest::freshFolderGetsTheEmptyDocuments() {
    TempProgramFolder folder;
    folder.installLooks();
    ModalWatcher boxes;
    auto window = Startup::prepare(*static_cast<Application *>(qApp));
    QCOMPARE(folder.data(), emptyTags);
    QCOMPARE(folder.data().size(), 56);
    QCOMPARE(folder.paths(), QByteArray("{}"));
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!window->isVisible()); // shown by the entry point, after start-up
    QCOMPARE(qApp->styleSheet(), QString::fromUtf8(folder.read("Qss/qss.css")));
    QVERIFY(!qApp->windowIcon().isNull());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"data.json", "path.json"}));
}

void StartupTest::readableFilesAreNotRewritten() {
    TempProgramFolder folder;
    // Another layout and other values: start-up looks at none of it.
    const QByteArray data("{\n  \"mark_all\" : [\"x\"],\n  \"own\": true\n}\n");
    const QByteArray paths("[1, 2]");
    folder.writeData(data);
    folder.writePaths(paths);
    const QDateTime before = QFileInfo(folder.filePath("data.json")).lastModified();
    ModalWatcher boxes;
    QTest::qWait(20);
    auto window = Startup::prepare(*static_cast<Application *>(qApp));
    QCOMPARE(folder.data(), data);
    QCOMPARE(folder.paths(), paths);
    QCOMPARE(QFileInfo(folder.filePath("data.json")).lastModified(), before);
    QCOMPARE(boxes.count(), 0);
}

void StartupTest::blankFilesAreFilled_data() {
    QTest::addColumn<QByteArray>("blank");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blanks, tabs and line breaks") << QByteArray(" \t\r\n \n");
}

void StartupTest::blankFilesAreFilled() {
    QFETCH(QByteArray, blank);
    TempProgramFolder folder;
    folder.writeData(blank);
    folder.writePaths(blank);
    ModalWatcher boxes;
    auto window = Startup::prepare(*static_cast<Application *>(qApp));
    QCOMPARE(folder.data(), emptyTags);
    QCOMPARE(folder.paths(), QByteArray("{}"));
    QCOMPARE(boxes.count(), 0);
}

void StartupTest::brokenFileIsKeptAndReported_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("data.json with a byte-order mark")
        << "data.json" << QByteArray("\xEF\xBB\xBF{}");
    QTest::newRow("data.json not UTF-8") << "data.json" << QByteArray("{\"a\": \"\xFF\"}");
    QTest::newRow("data.json cut short") << "data.json" << QByteArray(R"({"mark_all": ["a")");
    QTest::newRow("data.json with trailing text") << "data.json" << QByteArray("{} x");
    QTest::newRow("path.json not JSON") << "path.json" << QByteArray("C:\\files");
}

void StartupTest::brokenFileIsKeptAndReported() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    TempProgramFolder folder;
    folder.write(file, bytes);
    ModalWatcher boxes;
    auto window = Startup::prepare(*static_cast<Application *>(qApp));
    QTRY_COMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("通知"));
    QVERIFY2(boxes.last().text.startsWith(QStringLiteral("数据文件无法读取，已原样保留")),
             qPrintable(boxes.last().text));
    QCOMPARE(folder.read(file), bytes);
    // The other file is still ensured, and the program goes on to its main window.
    const QString other = file == "data.json" ? "path.json" : "data.json";
    QCOMPARE(folder.read(other), other == "data.json" ? emptyTags : QByteArray("{}"));
    QVERIFY(window);
}

// The user clicks before start-up's parse of a broken data.json has reported: the operation tells
// of the failure, and start-up then has nothing more to say. One event, one notice.
void StartupTest::aClickBeforeTheReportGetsOneNotice_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("notice"); // how the operation's own notice starts
    QTest::newRow("a byte-order mark, tag list dialog")
        << QByteArray("\xEF\xBB\xBF{}") << QStringLiteral("无法读取标签数据：");
    QTest::newRow("cut short, tag list dialog")
        << QByteArray(R"({"mark_all": ["a")") << QStringLiteral("无法读取标签数据：");
    QTest::newRow("a large file cut short, tag list dialog")
        << QByteArray("{\"mark_all\": ") + QByteArray(1 << 22, ' ') + "["
        << QStringLiteral("无法读取标签数据：");
}

void StartupTest::aClickBeforeTheReportGetsOneNotice() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, notice);
    TempProgramFolder folder;
    folder.writeData(bytes);
    ModalWatcher boxes;
    auto window = Startup::prepare(*static_cast<Application *>(qApp));
    // Clicked before the event loop turns, so before start-up can report.
    window->show();
    QCOMPARE(boxes.count(), 0);
    gui::click(window->pushButton_3); // "自定义标签"
    QTest::qWait(300);                // long enough for start-up's report to come
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.startsWith(notice), qPrintable(boxes.last().text));
    QCOMPARE(folder.data(), bytes);
}

void StartupTest::bothBrokenFilesAreReported() {
    TempProgramFolder folder;
    folder.writeData("{");
    folder.writePaths("[1,]");
    ModalWatcher boxes;
    auto window = Startup::prepare(*static_cast<Application *>(qApp));
    QTRY_COMPARE(boxes.count(), 2);
    QVERIFY(boxes.last().text.contains(QStringLiteral("path.json")) !=
            boxes.boxes().at(0).text.contains(QStringLiteral("path.json")));
    QTest::qWait(50);
    QCOMPARE(boxes.count(), 2); // each once
    QCOMPARE(folder.data(), QByteArray("{"));
    QCOMPARE(folder.paths(), QByteArray("[1,]"));
}

// The program starts reading the tag document before the toolkit is up; start-up then ensures it
// as ever, and a failure of that early read on a file start-up replaces is nothing to report.
void StartupTest::readStartedBeforeStartUp_data() {
    QTest::addColumn<QByteArray>("bytes"); // null: no file
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("notices");
    QTest::newRow("missing") << QByteArray() << emptyTags << 0;
    QTest::newRow("blank") << QByteArray(" \n") << emptyTags << 0;
    QTest::newRow("broken") << QByteArray("[1,") << QByteArray("[1,") << 1;
    const QByteArray tags(R"({"mark_all": ["a"], "file_all": [], "mark": {"a": []}, "file": {}})");
    QTest::newRow("readable") << tags << tags << 0;
}

void StartupTest::readStartedBeforeStartUp() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, after);
    QFETCH(int, notices);
    TempProgramFolder folder;
    if (!bytes.isNull())
        folder.writeData(bytes);
    StartupRead::begin(ProgramPaths::json_path());
    ModalWatcher boxes;
    auto window = Startup::prepare(*static_cast<Application *>(qApp));
    QTest::qWait(100);
    QCOMPARE(boxes.count(), notices);
    QCOMPARE(folder.data(), after);
    if (notices == 0)
        QCOMPARE(CachedDocument::of(ProgramPaths::json_path())->read(),
                 JsonData::parseFile(ProgramPaths::json_path(), after));
}

// The parse runs on after start-up; a main window gone by the time it fails has nobody to tell.
void StartupTest::brokenFileOfAClosedWindowIsNotReported() {
    TempProgramFolder folder;
    folder.writeData(QByteArray("{\"mark_all\": ") + QByteArray(1 << 20, ' ') + "[");
    ModalWatcher boxes;
    Startup::prepare(*static_cast<Application *>(qApp)).reset();
    // Long enough for the parse to fail and its queued report to run.
    QTest::qWait(300);
    QCOMPARE(boxes.count(), 0);
}

// The document parsed at start-up serves the first read only while the file still holds the bytes
// it was parsed from: another program's change right after start-up is seen, whether it came
// before or after the parse read the file.
void StartupTest::firstReadSeesTheFileAsItIsNow_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after"); // written once start-up began; empty: not written
    const QByteArray small(R"({"mark_all": ["a"], "file_all": [], "mark": {"a": []}, "file": {}})");
    QTest::newRow("unchanged") << small << QByteArray();
    QTest::newRow("changed by another program")
        << small
        << QByteArray(R"({"mark_all": ["b"], "file_all": [], "mark": {"b": []}, "file": {}})");
    // Compared piece by piece: a change in the last piece counts as much as one in the first.
    const QByteArray large = R"({"mark_all": [], "file_all": [], "mark": {}, "file": {"a": [)" +
                             QByteArray(3 << 20, ' ') + R"("x"]}})";
    QTest::newRow("large, unchanged") << large << QByteArray();
    QTest::newRow("large, changed near its end")
        << large << QByteArray(large).replace(large.size() - 5, 1, "y");
}

void StartupTest::firstReadSeesTheFileAsItIsNow() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TempProgramFolder folder;
    folder.writeData(before);
    ModalWatcher boxes;
    auto window = Startup::prepare(*static_cast<Application *>(qApp));
    if (!after.isEmpty())
        folder.writeData(after);
    const std::shared_ptr<CachedDocument> doc = CachedDocument::of(ProgramPaths::json_path());
    const QByteArray expected = after.isEmpty() ? before : after;
    QCOMPARE(doc->read(), JsonData::parseFile(ProgramPaths::json_path(), expected));
    QCOMPARE(folder.data(), expected);
    // And every read after the first still sees a change, of the same size too.
    const QByteArray later = QByteArray(expected).replace("\"file\": {", "\"fild\": {");
    folder.writeData(later);
    QCOMPARE(doc->read(), JsonData::parseFile(ProgramPaths::json_path(), later));
    QTest::qWait(20);
    QCOMPARE(boxes.count(), 0);
}

// The read at start-up failed on what another program was still writing; by the time it would be
// reported, the file is whole.
void StartupTest::aFileMendedSinceItsReadIsNotReported() {
    TempProgramFolder folder;
    folder.writeData(R"({"mark_all": ["a"], "file_all": [)");
    ModalWatcher boxes;
    auto window = Startup::prepare(*static_cast<Application *>(qApp));
    const std::shared_ptr<CachedDocument> doc = CachedDocument::of(ProgramPaths::json_path());
    // Not through the event loop, which would report it first.
    while (!StartupRead::finished(ProgramPaths::json_path()))
        QThread::msleep(1);
    const QByteArray whole(R"({"mark_all": ["a"], "file_all": [], "mark": {"a": []}, "file": {}})");
    folder.writeData(whole);
    QTest::qWait(50);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(doc->read(), JsonData::parseFile(ProgramPaths::json_path(), whole));
}

void StartupTest::missingLooksAreNoFailure() {
    TempProgramFolder folder; // no Qss folder at all
    ModalWatcher boxes;
    auto window = Startup::prepare(*static_cast<Application *>(qApp));
    QCOMPARE(boxes.count(), 0);
    QVERIFY(qApp->styleSheet().isEmpty());
    QVERIFY(qApp->windowIcon().isNull());
    QCOMPARE(folder.data(), emptyTags);
}

// The platform's own answer (/proc/self/exe, GetModuleFileNameW) in Qt's form: absolute, "/" as
// separator, links resolved; argv[0] does not sway it.
void StartupTest::programFolderIsTheExecutablesFolder_data() {
    QTest::addColumn<QByteArray>("argv0");
    QTest::newRow("no argv[0]") << QByteArray();
    QTest::newRow("argv[0] naming another folder") << QByteArray("elsewhere/quorvel");
}

void StartupTest::programFolderIsTheExecutablesFolder() {
    QFETCH(QByteArray, argv0);
    const QString folder =
        ProgramPaths::executableFolder(argv0.isNull() ? nullptr : argv0.constData());
    const QFileInfo self(QCoreApplication::applicationFilePath());
    QCOMPARE(folder, self.canonicalPath());
    QVERIFY(QDir::isAbsolutePath(folder));
    QVERIFY2(!folder.contains(QLatin1Char('\\')), qPrintable(folder));
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(self.fileName())));
}

// Every file of the program lies in the program folder, whatever form the folder was given in.
void StartupTest::filesLieInTheProgramFolder_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "/opt/quorvel"
                           << "/opt/quorvel";
    QTest::newRow("trailing separator and dots") << "/opt//quorvel/./"
                                                 << "/opt/quorvel";
#ifdef Q_OS_WIN
    QTest::newRow("drive letter, backslashes") << "C:\\Tools\\Quorvel\\"
                                               << "C:/Tools/Quorvel";
    QTest::newRow("root of a drive") << "D:\\"
                                     << "D:/";
    QTest::newRow("UNC share") << "\\\\server\\share\\Quorvel"
                               << "//server/share/Quorvel";
#endif
}

void StartupTest::filesLieInTheProgramFolder() {
    QFETCH(QString, given);
    QFETCH(QString, folder);
    ProgramPaths::set(given);
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QCOMPARE(ProgramPaths::curpath(), folder);
    QCOMPARE(ProgramPaths::json_path(), base + "data.json");
    QCOMPARE(ProgramPaths::file_path(), base + "path.json");
    QCOMPARE(ProgramPaths::cfgpath(), base + "Qss/qss.css");
    QCOMPARE(ProgramPaths::icon_path(), base + "Qss/icon/tag.ico");
    ProgramPaths::set(QString());
}

// Windows names the executable in its long form when the program was started that way.
void StartupTest::longPathPrefixIsDropped_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("path");
    QTest::newRow("drive") << R"(\\?\C:\Tools\quorvel.exe)"
                           << R"(C:\Tools\quorvel.exe)";
    QTest::newRow("share") << R"(\\?\UNC\server\share\quorvel.exe)"
                           << R"(\\server\share\quorvel.exe)";
    QTest::newRow("share, other case") << R"(\\?\unc\server\q.exe)"
                                       << R"(\\server\q.exe)";
    QTest::newRow("plain drive path") << R"(C:\Tools\quorvel.exe)"
                                      << R"(C:\Tools\quorvel.exe)";
    QTest::newRow("plain share") << R"(\\server\share\q.exe)"
                                 << R"(\\server\share\q.exe)";
    QTest::newRow("Unix path") << "/opt/quorvel/quorvel"
                               << "/opt/quorvel/quorvel";
}

void StartupTest::longPathPrefixIsDropped() {
    QFETCH(QString, given);
    QFETCH(QString, path);
    QCOMPARE(ProgramPaths::withoutLongPathPrefix(given), path);
}

int main(int argc, char **argv) {
    Application app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
