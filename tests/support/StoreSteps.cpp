/*
 * Thin steps over the store's own functions, with no state kept here between calls.
 */
#include "StoreSteps.h"

#include "store/CachedDocument.h"
#include "store/DirectoryListing.h"
#include "store/JsonData.h"

void ensureDataFile(CachedDocument &doc, const std::string &emptyDocument) {
    if (JsonData::holdsNoValue(doc.path()))
        JsonData::writeFile(doc.path(), emptyDocument);
    else
        doc.read();
}

jsonq::JsonValue readDocument(const QString &path) {
    return JsonData::parseFile(path, JsonData::readBytes(path));
}

std::optional<QStringList> listDirectory(const QString &folder) {
    QStringList names;
    // Names gathered before a failure are dropped, so an empty list means a folder without entries
    // and nullopt means it could not be listed.
    if (!tagstore::forEachEntry(folder, [&names](QString name) { names.append(std::move(name)); }))
        return std::nullopt;
    return names;
}
