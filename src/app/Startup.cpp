#include "app/Startup.h"

#include "app/Application.h"
#include "app/CommonHelper.h"
#include "store/DocumentMemory.h"
#include "store/ProgramPaths.h"
#include "store/StartupRead.h"
#include "store/StoreError.h"
#include "windows/Notice.h"
#include "windows/SlotGuard.h"
#include "windows/select_window.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <exception>
#include <memory>

void Startup::beforeApplication() {
    tagstore::keepFreedMemoryForReuse({ProgramPaths::json_path(), ProgramPaths::file_path()});
    // prepare() goes on with this read.
    StartupRead::begin(ProgramPaths::json_path());
}

std::unique_ptr<select_window> Startup::prepare(Application &app) {
    auto window = std::make_unique<select_window>();
    try {
        app.setStyleSheet(CommonHelper::readQss(ProgramPaths::cfgpath()));
    } catch (const StoreError &) {
        // Without its sheet the program still works, in the toolkit's plain look.
    }
    if (QFile::exists(ProgramPaths::icon_path()))
        app.setWindowIcon(QIcon(ProgramPaths::icon_path()));
    ensureDataFiles(window.get());
    for (QAction *action : {window->action1, window->action2, window->action3})
        QObject::connect(action, &QAction::triggered, &app, &Application::_slot_setStyle);
    return window;
}

void Startup::ensureDataFiles(select_window *window) {
    // A click that comes before a read's report meets the failure in the operation it asks for,
    // which tells the user (every operation that reads a data file does): start-up then says
    // nothing more of it, one event, one notice. `seen` counts the notices shown so far.
    auto seen = std::make_shared<int>(Notice::count());
    // A large store is parsed while the main window shows, into the shared documents, so the first
    // window opened finds it parsed. What becomes of each read is handled on the main window's own
    // thread, so nothing reaches a window from the reading threads; a main window gone takes it
    // with it.
    StartupRead::ensure(ProgramPaths::json_path(), ProgramPaths::file_path(), window,
                        [window, seen](std::exception_ptr failure) {
                            SlotGuard::run(window, [&] {
                                if (!failure)
                                    return;
                                const bool told = Notice::count() != *seen;
                                // Start-up's own notice tells nothing of the other file's read,
                                // whose end may come while it is open.
                                *seen = Notice::count() + (told ? 0 : 1);
                                try {
                                    std::rethrow_exception(failure);
                                } catch (const StoreError &e) {
                                    if (!told)
                                        report(window, e);
                                }
                            });
                        });
}

void Startup::report(select_window *window, const StoreError &e) {
    // A file that holds the user's data is never replaced; the user is told and the program goes
    // on (the operations that need the file report their own failure).
    if (e.kind() == StoreError::Kind::CannotWrite)
        Notice::show(window,
                     QStringLiteral("无法在程序文件夹 %1 中创建数据文件：%2")
                         .arg(QDir::toNativeSeparators(ProgramPaths::curpath()), e.reason()));
    else
        Notice::show(
            window,
            QStringLiteral("数据文件无法读取，已原样保留，未作任何修改：%1").arg(e.reason()));
}
