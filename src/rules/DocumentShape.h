#pragma once

// The members the store rules need, checked: a missing member or one of another type is a
// StoreError BadShape that names it.

#include "json/JsonValue.h"
#include <QStringList>

namespace jsonq {

JsonArray toArray(const QStringList &list);

// The document as an object; BadShape when it is something else.
JsonObject &rootObject(JsonValue &doc);
const JsonObject &rootObject(const JsonValue &doc);

// A member of the document that must be an array, or an object; BadShape when it is missing or of
// another type.
JsonArray &arrayMember(JsonObject &doc, const QString &key);
const JsonArray &arrayMember(const JsonObject &doc, const QString &key);
JsonObject &objectMember(JsonObject &doc, const QString &key);
const JsonObject &objectMember(const JsonObject &doc, const QString &key);

// The elements of an array that must hold only strings; BadShape naming `what` otherwise.
QStringList stringList(const JsonArray &array, const QString &what);

} // namespace jsonq
