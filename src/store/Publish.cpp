#include "Publish.h"

#include "StoreError.h"

#include <string>
#include <unordered_set>

namespace {

StoreError badShape(const QString &what) {
    return StoreError(StoreError::Kind::BadShape, QStringLiteral("数据的结构不对：%1").arg(what));
}

} // namespace

void publishFiles(JsonValue &doc) {
    json::object &root = jsonq::rootObject(doc);
    const json::object &files = jsonq::objectMember(root, "file");
    const json::array &published = jsonq::arrayMember(root, "file_all");
    json::object &mark = jsonq::objectMember(root, "mark");

    for (const JsonValue &name : published)
        if (!name.is_string())
            throw badShape(QStringLiteral("“file_all”中有不是文字的元素"));
    for (const auto &entry : files) {
        if (!entry.value().is_array())
            throw badShape(
                QStringLiteral("文件“%1”的标签不是列表").arg(jsonq::toQString(entry.key())));
        for (const JsonValue &tag : entry.value().get_array()) {
            if (!tag.is_string())
                continue; // no tag, so no entry of `mark` to extend
            const auto it = mark.find(tag.get_string());
            if (it != mark.end() && !it->value().is_array())
                throw badShape(QStringLiteral("标签“%1”的文件列表不是列表")
                                   .arg(jsonq::toQString(tag.get_string())));
        }
    }

    json::array names(root.storage()); // the document's own storage: moved in, never copied
    names.reserve(published.size() + files.size());
    std::unordered_set<std::string_view> seen; // views into the old list and the keys of `file`
    seen.reserve(published.size() + files.size());
    for (const JsonValue &name : published)
        if (seen.insert(name.get_string()).second)
            names.push_back(name);
    for (const auto &entry : files)
        if (seen.insert(entry.key()).second)
            names.emplace_back(entry.key());
    seen.clear(); // the views die with the old list below
    // Assigned through the member itself: operator[] may rehash the root object even for a key it
    // has, which would leave `files` and `mark` dangling.
    jsonq::arrayMember(root, "file_all") = std::move(names);

    for (const auto &entry : files)
        for (const JsonValue &tag : entry.value().get_array()) {
            if (!tag.is_string())
                continue;
            const auto it = mark.find(tag.get_string());
            if (it != mark.end())
                it->value().get_array().emplace_back(entry.key());
        }
}
