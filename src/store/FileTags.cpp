/*
 * Changes the parsed documents in memory only: tags go under the "file" member, paths straight
 * under the root. Every string passes requireStorable before the document is touched.
 */
#include "FileTags.h"

#include "StorableText.h"

namespace {

// The view borrows the array's bytes, so a key made from a temporary is good only within that
// statement.
std::string_view key(const QByteArray &utf8) {
    return std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()));
}

} // namespace

void setFileTags(JsonValue &doc, const QString &name, const QStringList &tags) {
    requireStorable(name, QStringLiteral("文件名"));
    for (const QString &tag : tags)
        requireStorable(tag, QStringLiteral("标签"));
    json::object &files = jsonq::objectMember(jsonq::rootObject(doc), "file");
    files.insert_or_assign(key(name.toUtf8()), jsonq::toArray(tags));
}

void recordPath(JsonValue &pathDoc, const QString &name, const QString &folder) {
    requireStorable(name, QStringLiteral("文件名"));
    requireStorable(folder, QStringLiteral("文件夹路径"));
    json::object &paths = jsonq::rootObject(pathDoc);
    paths.insert_or_assign(key(name.toUtf8()), jsonq::toJson(folder + QLatin1Char('/') + name));
}
