#include "app/Application.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "store/ProgramPaths.h"
#include "windows/select_window.h"

int main(int argc, char *argv[]) {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Before the application object exists, so the windows are not tiny on high-density screens
    // (Qt 6 always scales).
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif

    ProgramPaths::set(ProgramPaths::executableFolder(argc > 0 ? argv[0] : nullptr));
    // A second start from this program folder brings the running one forward, and ends before it
    // touches a data file.
    SingleInstance instance(ProgramPaths::curpath());
    if (!instance.claim())
        return 0;
    Startup::beforeApplication();
    Application app(argc, argv);
    const auto window = Startup::prepare(app);
    instance.listen(window.get());
    window->show();
    return app.exec();
}
