#pragma once

#include <QString>

// Where the program's files lie: the folder of the running executable and the files in it. Worked
// out once at start-up (tests point it at a temporary folder); every file path comes from here.
class ProgramPaths {
public:
    static void set(const QString &programFolder);

    // The folder of the running executable, absolute and with links resolved; argv0 serves only
    // where the platform cannot tell the executable's real path.
    static QString executableFolder(const char *argv0);
    // A Windows path without the "\\?\" prefix of the system's long form ("\\?\C:\x" is
    // "C:\x", "\\?\UNC\server\share" is "\\server\share"), which Qt's path functions do not read.
    static QString withoutLongPathPrefix(const QString &path);

    static const QString &curpath();
    static QString cfgpath();
    static QString json_path();
    static QString file_path();
    static QString icon_path();
};
