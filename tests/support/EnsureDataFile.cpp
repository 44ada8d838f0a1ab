/*
 * Gives a data file without a value its first text, without reading that into `doc`.
 */
#include "EnsureDataFile.h"

#include "store/CachedDocument.h"
#include "store/JsonData.h"

void ensureDataFile(CachedDocument &doc, const std::string &emptyDocument) {
    if (JsonData::holdsNoValue(doc.path()))
        JsonData::writeFile(doc.path(), emptyDocument);
    else
        doc.read();
}
