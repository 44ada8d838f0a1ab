#include "PathOpener.h"

#include <QProcess>
#include <QStringList>

bool PathOpener::open(const QString &path) {
#if defined(Q_OS_WIN)
    const QString program = QStringLiteral("explorer.exe");
#elif defined(Q_OS_MACOS)
    const QString program = QStringLiteral("open");
#else
    const QString program = QStringLiteral("xdg-open");
#endif
    // A path that starts with "-" would otherwise be read as an option of the opener.
    const QString argument = path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
    return QProcess::startDetached(program, QStringList{argument});
}
