#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace tagstore {

// Every entry of a folder, files and subfolders alike, hidden ones included, without "." and "..",
// in the order the platform yields them, each handed to `take` as it is read, so that a caller
// keeping only some of a large folder never holds all of its names. How many there were; nothing
// when the folder cannot be listed to the end (missing, no folder, access refused, a read error,
// or an empty path), the entries read before a failure having been handed over. A name the file
// system holds in no valid encoding comes with each byte that is no UTF-8 as a lone surrogate
// U+DC80..U+DCFF (Linux) or with its broken UTF-16 as it is (Windows); either way it never equals
// a stored name it does not spell, nor another name of the folder.
std::optional<qsizetype> forEachEntry(const QString &folder,
                                      const std::function<void(QString)> &take);

// Whether `name`, as listed, holds bytes that are no UTF-8 (Linux): the program cannot hand such a
// name back to the system, so it cannot be tagged.
bool isUndecodedName(const QString &name);

} // namespace tagstore
