#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tagstore {

// Walks `root` and every folder below it for entries, files and folders alike, whose names are in
// `wanted`, and gives for each name found the folders that hold it, in the order they were met.
// Links are neither followed nor counted as entries, so a link loop ends; a folder that cannot be
// read is skipped with what it holds. `keepGoing` is asked before the walk and then every 1024
// entries, with the number of entries seen so far; when it answers false the walk stops and
// nothing is returned. Runs on any thread. Throws StoreError (Missing, Unreadable) when `root`
// itself is no folder that can be read.
std::optional<QHash<QString, QStringList>>
findEntriesNamed(const QString &root, const QSet<QString> &wanted,
                 const std::function<bool(qint64 seen)> &keepGoing);

} // namespace tagstore
