/*
 * Repoints path entries whose files are gone, in three steps: storedPaths() copies names and paths
 * out, movedPaths() keeps those the caller's test denies, and relocatePaths() writes new paths
 * back. The first two hold copies, so the document may change before the third runs.
 */
#include "rules/MovedFiles.h"

namespace tagstore {

using jsonq::JsonValue;

QList<StoredPath> storedPaths(const JsonValue &pathDoc) {
    QList<StoredPath> out;
    const jsonq::JsonObject &paths = jsonq::rootObject(pathDoc);
    out.reserve(static_cast<int>(paths.size()));
    for (const jsonq::JsonMember &entry : paths)
        if (entry.value.isString())
            out.append({entry.key, entry.value.string()});
    return out;
}

QList<StoredPath> movedPaths(const QList<StoredPath> &stored,
                             const std::function<bool(const QString &)> &exists) {
    QList<StoredPath> out;
    for (const StoredPath &entry : stored)
        if (!exists(entry.path))
            out.append(entry);
    return out;
}

RelocationCounts relocatePaths(JsonValue &pathDoc, const QList<StoredPath> &moved,
                               const QHash<QString, QStringList> &folders) {
    jsonq::JsonObject &paths = jsonq::rootObject(pathDoc);
    RelocationCounts counts;
    for (const StoredPath &entry : moved) {
        JsonValue *now = paths.value(entry.name);
        // The entry is compared with the path seen earlier: one that has gone, is no longer a
        // string or has another path by now is skipped before any counter.
        if (!now || !now->isString() || now->string() != entry.path)
            continue;
        // A name absent from `folders` gives an empty list and so counts as not found.
        const QStringList where = folders.value(entry.name);
        if (where.isEmpty()) {
            ++counts.notFound;
        } else if (where.size() > 1) {
            ++counts.ambiguous;
        } else {
            *now = JsonValue(where.first() + QLatin1Char('/') + entry.name);
            ++counts.relocated;
        }
    }
    return counts;
}

} // namespace tagstore
