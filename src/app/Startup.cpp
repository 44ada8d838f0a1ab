#include "app/Startup.h"

#include "app/Application.h"
#include "app/CommonHelper.h"
#include "store/CachedDocument.h"
#include "store/DocumentMemory.h"
#include "store/JsonData.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"
#include "windows/Notice.h"
#include "windows/SlotGuard.h"
#include "windows/select_window.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTimer>
#include <utility>
#include <vector>

namespace {
// The strings of the tag document's start-up parse, for the path document's parse after it: the
// path document is keyed by the tag document's names, which are then held once for both.
std::shared_ptr<tagstore::StringHandOver> &namesForThePaths() {
    static std::shared_ptr<tagstore::StringHandOver> names;
    return names;
}

tagstore::ParseOptions tagParse() {
    tagstore::ParseOptions options;
    options.keepStrings = namesForThePaths();
    // The first window opened mostly lists names and looks none up: `file` is indexed when first
    // asked, not while that window waits for the parse.
    options.indexKeys = false;
    return options;
}
} // namespace

void Startup::beforeApplication() {
    tagstore::keepFreedMemoryForReuse({ProgramPaths::json_path(), ProgramPaths::file_path()});
    namesForThePaths() = std::make_shared<tagstore::StringHandOver>();
    // prepare() goes on with this read.
    CachedDocument::of(ProgramPaths::json_path())->preload(tagParse());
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
    // The path document, read second and first asked for later, is parsed on one core, leaving
    // the other to the first window being filled meanwhile.
    tagstore::ParseOptions pathParse;
    pathParse.oneThread = true;
    pathParse.shareStrings = namesForThePaths();
    const struct {
        QString path;
        const std::string &empty;
        tagstore::ParseOptions options;
    } files[] = {{ProgramPaths::json_path(), JsonData::emptyTagDocument(), tagParse()},
                 {ProgramPaths::file_path(), JsonData::emptyPathDocument(), pathParse}};
    std::vector<std::shared_ptr<CachedDocument>> parsing;
    for (const auto &file : files) {
        const std::shared_ptr<CachedDocument> doc = CachedDocument::of(file.path);
        try {
            // A large store is parsed while the main window shows, into the shared document, so
            // the first window opened finds it parsed.
            doc->ensureInBackground(file.empty, file.options);
            parsing.push_back(doc);
        } catch (const StoreError &e) {
            report(window, e);
        }
    }
    // Names no path parse is on its way to take are not kept.
    if (const std::shared_ptr<tagstore::StringHandOver> names =
            std::exchange(namesForThePaths(), nullptr)) {
        if (CachedDocument::of(ProgramPaths::file_path())->backgroundReadFinished())
            names->take(); // dropped
    }
    if (!parsing.empty())
        reportWhenParsed(window, std::move(parsing));
}

void Startup::reportWhenParsed(select_window *window,
                               std::vector<std::shared_ptr<CachedDocument>> parsing) {
    // Asked from the main window's own thread, so nothing reaches a window from the parsing
    // threads; a main window gone takes the question with it.
    QTimer::singleShot(10, window, [window, parsing = std::move(parsing)]() mutable {
        std::vector<StoreError> failures;
        SlotGuard::run(window, [&] {
            for (auto it = parsing.begin(); it != parsing.end();) {
                if (!(*it)->backgroundReadFinished()) {
                    ++it;
                    continue;
                }
                if ((*it)->takeBackgroundFailure()) {
                    // Another program may have been saving the file while it was read: what is
                    // reported is what the file holds now.
                    try {
                        (*it)->read();
                    } catch (const StoreError &now) {
                        failures.push_back(now);
                    }
                }
                it = parsing.erase(it);
            }
            for (const StoreError &failure : failures)
                report(window, failure);
        });
        if (!parsing.empty())
            reportWhenParsed(window, std::move(parsing));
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
