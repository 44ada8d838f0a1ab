/*
 * Replaces a file's tag list or its recorded path; both functions resolve the containing object
 * before inserting, so a shape error leaves no half-made change.
 */
#include "rules/FileTags.h"

using jsonq::JsonValue;

namespace tagstore {

void setFileTags(JsonValue &doc, const QString &name, const QStringList &tags) {
    jsonq::JsonObject &files = jsonq::objectMember(jsonq::rootObject(doc), QStringLiteral("file"));
    files.insert_or_assign(name, jsonq::toArray(tags));
}

void recordPath(JsonValue &pathDoc, const QString &name, const QString &folder) {
    jsonq::JsonObject &paths = jsonq::rootObject(pathDoc);
    paths.insert_or_assign(name, folder + QLatin1Char('/') + name);
}

} // namespace tagstore
