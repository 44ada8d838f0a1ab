#include "windows/PathOpener.h"

#include <QDir>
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
    return QProcess::startDetached(program, QStringList{argumentFor(path)});
}

QString PathOpener::argumentFor(const QString &path) {
#if defined(Q_OS_WIN)
    // Explorer knows no separator but "\\" and reads an argument that starts with "/" as one of
    // its switches; it has no options that start with "-".
    return QDir::toNativeSeparators(path);
#else
    // A path that starts with "-" would otherwise be read as an option of the opener.
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
#endif
}
