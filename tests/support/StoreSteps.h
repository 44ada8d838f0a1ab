#pragma once

#include "json/JsonValue.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

class CachedDocument;

// Steps of the store that only the tests take on their own.

// What start-up does to one data file, waiting for it: a missing or blank file is given
// `emptyDocument`; any other is read into `doc`, and what the read throws is thrown here.
void ensureDataFile(CachedDocument &doc, const std::string &emptyDocument);

// The document the file holds, read and parsed afresh, past every cache. Throws StoreError.
jsonq::JsonValue readDocument(const QString &path);

// Every entry of the folder, as forEachEntry() hands them over, in one list; nothing where it
// gives nothing.
std::optional<QStringList> listDirectory(const QString &folder);
