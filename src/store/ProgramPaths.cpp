/*
 * Keeps one program folder for the whole process and builds the paths of the files in it.
 * executableFolder() finds a folder but stores nothing; set() stores one, and the path methods
 * join their fixed names onto it at each call. Until set() has run the stored folder is empty, so
 * it has to come first.
 */
#include "store/ProgramPaths.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
QString &programFolder() {
    static QString folder;
    return folder;
}
} // namespace

void ProgramPaths::set(const QString &folder) {
    programFolder() = QDir::cleanPath(folder);
}

QString ProgramPaths::executableFolder(const char *argv0) {
    QString executable;
#if defined(Q_OS_WIN)
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
    // A length of 32768 means the name was cut to fit the buffer, and 0 a failure; both leave
    // `executable` empty for argv0 to fill.
    if (length > 0 && length < 32768)
        executable =
            withoutLongPathPrefix(QString::fromWCharArray(buffer, static_cast<int>(length)));
#elif defined(Q_OS_LINUX)
    executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
#endif
    if (executable.isEmpty() && argv0)
        executable = QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
    const QFileInfo info(executable);
    // Empty when the file does not exist; the unresolved absolute path then serves.
    const QString real = info.canonicalFilePath();
    return QFileInfo(real.isEmpty() ? info.absoluteFilePath() : real).absolutePath();
}

QString ProgramPaths::withoutLongPathPrefix(const QString &path) {
    const QString unc = QStringLiteral("\\\\?\\UNC\\");
    // Tested before the shorter prefix, which matches these paths too and would leave
    // "UNC\server\share".
    if (path.startsWith(unc, Qt::CaseInsensitive))
        return QStringLiteral("\\\\") + path.mid(unc.size());
    const QString local = QStringLiteral("\\\\?\\");
    if (path.startsWith(local))
        return path.mid(local.size());
    return path;
}

const QString &ProgramPaths::curpath() {
    return programFolder();
}
QString ProgramPaths::cfgpath() {
    return QDir(curpath()).filePath(QStringLiteral("Qss/qss.css"));
}
QString ProgramPaths::json_path() {
    return QDir(curpath()).filePath(QStringLiteral("data.json"));
}
QString ProgramPaths::file_path() {
    return QDir(curpath()).filePath(QStringLiteral("path.json"));
}
QString ProgramPaths::icon_path() {
    return QDir(curpath()).filePath(QStringLiteral("Qss/icon/tag.ico"));
}
