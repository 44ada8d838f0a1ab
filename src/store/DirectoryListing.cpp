#include "DirectoryListing.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <filesystem>
#include <system_error>
#else
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#endif

namespace tagstore {

// Only names are read (no entry is examined), so a folder of 100 000 entries lists quickly.
std::optional<qsizetype> forEachEntry(const QString &folder,
                                      const std::function<void(QString)> &take) {
    if (folder.isEmpty())
        return std::nullopt;
    qsizetype count = 0;
#ifdef Q_OS_WIN
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder.toStdWString()), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        take(QString::fromStdWString(it->path().filename().native()));
        ++count;
    }
    if (error)
        return std::nullopt;
#else
    // Closed however the listing ends, `take` throwing included.
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(QFile::encodeName(folder).constData()),
                                                   closedir);
    if (!dir)
        return std::nullopt;
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return std::nullopt;
            break;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
            take(QFile::decodeName(name));
            ++count;
        }
    }
#endif
    return count;
}

std::optional<QStringList> listDirectory(const QString &folder) {
    QStringList names;
    if (!forEachEntry(folder, [&names](QString name) { names.append(std::move(name)); }))
        return std::nullopt;
    return names;
}

} // namespace tagstore
