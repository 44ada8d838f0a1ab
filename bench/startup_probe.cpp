// One start of the program, as src/run.cpp makes it, ended as soon as the main window is painted;
// bench_windows starts it and times the whole process.
//
//   startup_probe PROGRAM_FOLDER            the program's start-up
//   startup_probe PROGRAM_FOLDER --bare     a bare main window of the same form, nothing else
//   startup_probe PROGRAM_FOLDER --search   start-up, then a click on "查询" until the search
//   window
//                                           is painted; prints "first_window_ms <ms>"
//   startup_probe PROGRAM_FOLDER --folder LISTED_FOLDER PAUSE_MS
//                                           start-up, a click on "编辑文件标签", the event loop
//                                           left idle PAUSE_MS (the user choosing a folder), then
//                                           the folder window's rebuild on LISTED_FOLDER until it
//                                           is painted; prints "first_folder_ms <ms>"
//
// The process ends with _Exit once it has printed, so freeing a large store is not timed.
#include "app/Application.h"
#include "app/Startup.h"
#include "store/ProgramPaths.h"
#include "windows/edit_window.h"
#include "windows/select_window.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

void paintNow(QWidget *window) {
    QApplication::processEvents();
    window->repaint();
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_probe PROGRAM_FOLDER [--bare | --search | --folder "
                             "LISTED_FOLDER PAUSE_MS]\n");
        return 2;
    }
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif

    if (mode == "--bare") {
        QApplication app(argc, argv);
        QMainWindow window;
        select_form::Ui_MainWindow form;
        form.setupUi(&window);
        window.show();
        paintNow(&window);
        std::fflush(stdout);
        std::_Exit(0);
    }

    ProgramPaths::set(QString::fromLocal8Bit(argv[1]));
    Startup::beforeApplication();
    Application app(argc, argv);
    const auto window = Startup::prepare(app);
    window->show();
    paintNow(window.get());
    if (mode == "--folder" && argc > 4) {
        window->pushButton_2->click();
        auto *folders = static_cast<edit_window *>(window->form.get());
        paintNow(folders);
        QEventLoop idle;
        QTimer::singleShot(QByteArray(argv[4]).toInt(), &idle, &QEventLoop::quit);
        idle.exec();
        folders->label_2->setText(QString::fromLocal8Bit(argv[3]));
        QElapsedTimer clock;
        clock.start();
        folders->set_tab();
        paintNow(folders);
        std::printf("first_folder_ms %.3f\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        std::_Exit(folders->tableWidget->rowCount() > 0 ? 0 : 1);
    }
    if (mode == "--search") {
        QElapsedTimer clock;
        clock.start();
        window->pushButton->click();
        if (window->form)
            paintNow(window->form.get());
        std::printf("first_window_ms %.3f\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::fflush(stdout);
    std::_Exit(window->form || mode != "--search" ? 0 : 1);
}
