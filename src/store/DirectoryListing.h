#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tagstore {

// Every entry of a folder, files and subfolders alike, hidden ones included, without "." and "..",
// in the order the platform yields them. Nothing when the folder cannot be listed to the end
// (missing, no folder, access refused, a read error, or an empty path). A name the file system
// holds in no valid encoding comes back with replacement characters (Linux) or with its broken
// UTF-16 as it is (Windows); either way it never equals a stored name it does not spell.
std::optional<QStringList> listDirectory(const QString &folder);

// The same entries, each handed to `take` as it is read, so that a caller keeping only some of a
// large folder never holds all of its names: how many there were, or nothing as above (the
// entries read before a failure have been handed over).
std::optional<qsizetype> forEachEntry(const QString &folder,
                                      const std::function<void(QString)> &take);

} // namespace tagstore
