#include "app/Application.h"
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
    Startup::beforeApplication();
    Application app(argc, argv);
    const auto window = Startup::prepare(app);
    window->show();
    return app.exec();
}
