#pragma once

#include "rules/DocumentShape.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tagstore {

// Finding files that moved: a file's identity is its bare name, so a name whose stored path no
// longer exists is looked for by that name in a folder tree the user chooses.

struct StoredPath {
    QString name;
    QString path;
    friend bool operator==(const StoredPath &a, const StoredPath &b) {
        return a.name == b.name && a.path == b.path;
    }
};

// The entries of the path document whose values are paths (strings), in document order. BadShape
// when the document is no object.
QList<StoredPath> storedPaths(const jsonq::JsonValue &pathDoc);

// Those of `stored` whose path `exists` denies, in order.
QList<StoredPath> movedPaths(const QList<StoredPath> &stored,
                             const std::function<bool(const QString &)> &exists);

struct RelocationCounts {
    int relocated = 0; // found in one place: given its new path
    int ambiguous = 0; // found in several places: left as it was
    int notFound = 0;  // found nowhere: left as it was
};

// Gives each moved name found in exactly one folder of `folders` (name -> the folders holding an
// entry of that exact name) the path folder + "/" + name, as the file tag editor records a path;
// the entry keeps its place. A name whose stored path changed since it was found moved is left as
// it is now and not counted. BadShape (document unchanged) when the document is no object.
RelocationCounts relocatePaths(jsonq::JsonValue &pathDoc, const QList<StoredPath> &moved,
                               const QHash<QString, QStringList> &folders);

} // namespace tagstore
