#include "FolderListing.h"

#include <QHash>

FolderSplit splitListing(const JsonValue &doc, const QStringList &listing) {
    const json::object &files = jsonq::objectMember(jsonq::rootObject(doc), "file");

    // One lookup per listed name in a table of the keys keeps a large folder linear.
    QStringList keys;
    keys.reserve(static_cast<int>(files.size()));
    QHash<QString, bool> listed; // key -> whether the folder holds it
    listed.reserve(static_cast<int>(files.size()));
    for (const auto &entry : files) {
        keys.append(jsonq::toQString(entry.key()));
        listed.insert(keys.last(), false);
    }

    FolderSplit split;
    for (const QString &name : listing) {
        const auto it = listed.find(name);
        if (it == listed.end())
            split.untagged.append(name);
        else
            *it = true;
    }
    for (const QString &key : keys)
        if (listed.value(key))
            split.tagged.append(key);
    return split;
}
