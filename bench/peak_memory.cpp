// The program's own peak memory with a large store: every window operation is run once, as a user
// would in one session, and the peak resident memory is printed after each; at the end another
// program puts the data files of the start back and the editor's OK follows.
//
//   peak_memory [FILES [PAUSE]]  (default 100000 files, and no pause)
//
// With PAUSE (milliseconds), the program is left idle that long after each step, as a user leaves
// it between clicks; without, each step follows the last at once.
//
// The store is generated and written by this process, and measured in a child process that holds
// nothing but what the program holds.
#include "AutoAnswer.h"
#include "BenchStores.h"
#include "ReadAhead.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "store/CachedDocument.h"
#include "store/ProgramPaths.h"
#include "store/StartupRead.h"
#include "windows/add_window.h"
#include "windows/edit_file_window.h"
#include "windows/edit_window.h"
#include "windows/search_window.h"
#include "windows/select_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace tagstore;

namespace {

// Samples the heap in use every half millisecond, so that each step can tell the most its
// allocations held at once, not only what they leave behind.
class HeapWatch {
public:
    HeapWatch() {
        if (heapInUseMiB() < 0)
            return;
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                const double now = heapInUseMiB();
                double seen = peak_.load();
                while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    ~HeapWatch() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // The most held since the last call, -1 where the allocator does not tell.
    double takePeak() { return thread_.joinable() ? peak_.exchange(heapInUseMiB()) : -1; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<double> peak_{0};
    std::thread thread_;
};

int pauseMs = 0;

void restoreBackup(const QString &backup) {
    for (const QString &file : {ProgramPaths::json_path(), ProgramPaths::file_path()}) {
        const QString restored = file + QStringLiteral(".restored");
        QFile::remove(restored);
        if (!QFile::copy(QDir(backup).filePath(QFileInfo(file).fileName()), restored) ||
            std::rename(QFile::encodeName(restored).constData(),
                        QFile::encodeName(file).constData()) != 0)
            qFatal("cannot put the data files back");
    }
}

// The editor's OK on a new file of the folder window, with the tag in that row chosen.
void editorOk(edit_window &folderWindow, int row) {
    folderWindow.set_tab();
    folderWindow.label_8 = QStringLiteral("新文件.txt");
    folderWindow.pushButton_2->click();
    auto *editor = static_cast<edit_file_window *>(folderWindow.form.get());
    editor->tab1_double_clicked(editor->tableWidget->model()->index(row, 0));
    editor->pushButton_2->click();
}

void report(HeapWatch &watch, const char *after) {
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < pauseMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double inUse = heapInUseMiB();
    const double stepPeak = watch.takePeak();
    if (inUse >= 0)
        std::printf("%-34s %8.1f MiB  (heap: in use now %6.1f MiB, at most %6.1f MiB)\n", after,
                    peakMemoryMiB(), inUse, stepPeak);
    else
        std::printf("%-34s %8.1f MiB\n", after, peakMemoryMiB());
    std::fflush(stdout);
}

// What the resident memory is made of now, where the system tells: the program's own memory, and
// the pages of files it maps (the toolkit's libraries, the fonts), which no store changes.
void reportResidentParts() {
    const double own = processStatusMiB("RssAnon");
    const double files = processStatusMiB("RssFile");
    if (own < 0 || files < 0)
        return;
    std::printf("resident now, %-25s %8.1f MiB\n", "its own memory:", own);
    std::printf("resident now, %-25s %8.1f MiB\n", "mapped files:", files);
}

int measure(int argc, char **argv, const QString &folder, const QString &listed, int files,
            const QString &backup) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    ProgramPaths::set(folder);
    HeapWatch watch;
    Startup::beforeApplication();
    Application app(argc, argv);
    AutoAnswer answer;
    // As the program starts: the main window built and both data files read (in the background:
    // a user's first click comes after that, while the steps below follow at once).
    const auto main = Startup::prepare(app);
    main->show();
    QApplication::processEvents();
    for (const QString &file : {ProgramPaths::json_path(), ProgramPaths::file_path()})
        while (!StartupRead::finished(file))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    report(watch, "started");
    {
        add_window tags;
        tags.show();
        QApplication::processEvents();
        report(watch, "tag list dialog opened");
        tags.pushButton_4->click();
        report(watch, "tag list saved");
    }
    {
        search_window search;
        search.show();
        QApplication::processEvents();
        report(watch, "search window opened (file names)");
        search.list1_clicked(search.listWidget->item(files / 2));
        report(watch, "file name clicked");
        search.pushButton_2->click();
        search.listWidget->item(0)->setSelected(true);
        search.list1_clicked(search.listWidget->item(0));
        search.list1_clicked(search.listWidget->item(1));
        search.start_search();
        QApplication::processEvents();
        report(watch, "tag search of 2 tags");
    }
    {
        edit_window folderWindow;
        folderWindow.label_2->setText(listed);
        folderWindow.show();
        folderWindow.set_tab();
        QApplication::processEvents();
        report(watch, "folder window rebuilt");
        folderWindow.label_8 = QStringLiteral("新文件.txt"); // as if clicked
        folderWindow.pushButton_2->click();
        auto *editor = static_cast<edit_file_window *>(folderWindow.form.get());
        editor->tab1_double_clicked(editor->tableWidget->model()->index(0, 0));
        editor->pushButton_2->click();
        report(watch, "editor OK");
        folderWindow.pushButton_3->click();
        report(watch, "published");
        // Another program (a restore from backup) puts the files of the start back, through new
        // files renamed over the data files; the editor's OK then reads both again, at once.
        restoreBackup(backup);
        editorOk(folderWindow, 1);
        report(watch, "editor OK after an outside change");
        // The same once the user has been elsewhere: the program reads the files ahead.
        restoreBackup(backup);
        waitForReadsAhead();
        report(watch, "outside change read ahead");
        editorOk(folderWindow, 2);
        report(watch, "editor OK after that");
    }
    reportResidentParts();
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 7 && qstrcmp(argv[1], "--measure") == 0) {
        pauseMs = QByteArray(argv[5]).toInt();
        return measure(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QByteArray(argv[4]).toInt(), QString::fromLocal8Bit(argv[6]));
    }
    const int files = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int pause = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    if (files <= 0 || pause < 0) {
        std::fprintf(stderr, "usage: peak_memory [FILES [PAUSE]]\n");
        return 2;
    }
    // The store as generated, kept aside for the restore at the end of the session.
    const QString folder = folderOf(files);
    QTemporaryDir backup;
    writeStore(backup.path(), storeOf(files));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QString::fromLocal8Bit(argv[0]),
                {QStringLiteral("--measure"), folder, listedFolderOf(files), QString::number(files),
                 QString::number(pause), backup.path()});
    child.waitForFinished(-1);
    return child.exitCode();
}
