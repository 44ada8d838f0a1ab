#include "DirectoryListing.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <filesystem>
#include <system_error>
#else
#include <cerrno>
#include <cstring>
#include <dirent.h>
#endif

namespace tagstore {

// Only names are read (no entry is examined), so a folder of 100 000 entries lists quickly.
std::optional<QStringList> listDirectory(const QString &folder) {
    if (folder.isEmpty())
        return std::nullopt;
    QStringList names;
#ifdef Q_OS_WIN
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder.toStdWString()), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
        names.append(QString::fromStdWString(it->path().filename().native()));
    if (error)
        return std::nullopt;
#else
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(dir);
        if (!entry)
            break;
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.append(QFile::decodeName(name));
    }
    const bool complete = errno == 0;
    closedir(dir);
    if (!complete)
        return std::nullopt;
#endif
    return names;
}

} // namespace tagstore
