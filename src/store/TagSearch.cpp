/*
 * Answers lookups in the tag document and the path document without changing either. Names and
 * tags arrive as QStrings and are compared as UTF-8, the form the documents hold; only results are
 * converted back. A file entry whose value is no list makes tagList() throw, so one such entry
 * fails a whole filesWithTags() search, while fileTags() checks just the entry it was asked for.
 * The two selection helpers work on plain lists and need no document.
 */
#include "TagSearch.h"

#include "StoreError.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const json::array &tagList(const json::key_value_pair &entry) {
    if (!entry.value().is_array())
        throw StoreError(StoreError::Kind::BadShape,
                         QStringLiteral("数据的结构不对：文件“%1”的标签不是列表")
                             .arg(jsonq::toQString(entry.key())));
    return entry.value().get_array();
}

// Elements that are no strings never match; the bytes must be equal, so case counts.
bool holds(const json::array &tags, std::string_view tag) {
    return std::any_of(tags.begin(), tags.end(), [tag](const JsonValue &v) {
        return v.is_string() && std::string_view(v.get_string()) == tag;
    });
}

} // namespace

QStringList publishedNames(const JsonValue &doc) {
    return jsonq::stringList(jsonq::arrayMember(jsonq::rootObject(doc), "file_all"), "file_all");
}

std::optional<QStringList> fileTags(const JsonValue &doc, const QString &name) {
    const json::object &files = jsonq::objectMember(jsonq::rootObject(doc), "file");
    // Kept in a variable because the string_view used for the lookup only points into it.
    const QByteArray key = name.toUtf8();
    const auto it = files.find(std::string_view(key.constData(), static_cast<size_t>(key.size())));
    // An unknown file gives nullopt, while a known file without tags gives an empty list.
    if (it == files.end())
        return std::nullopt;
    QStringList tags;
    for (const JsonValue &v : tagList(*it))
        if (v.is_string())
            tags << jsonq::toQString(v.get_string());
    return tags;
}

QStringList filesWithTags(const JsonValue &doc, const QStringList &wanted) {
    const json::object &files = jsonq::objectMember(jsonq::rootObject(doc), "file");
    // Compared as UTF-8 bytes, so the loop over every file converts nothing.
    std::vector<std::string> tags;
    tags.reserve(static_cast<size_t>(wanted.size()));
    for (const QString &tag : wanted)
        tags.push_back(tag.toStdString());

    // These point at the keys inside `doc`, which must stay unchanged until they are converted
    // below.
    std::vector<std::string_view> matches;
    for (const auto &entry : files) {
        const json::array &list = tagList(entry);
        // all_of is true for an empty range, so with no wanted tags every file matches.
        if (std::all_of(tags.begin(), tags.end(),
                        [&list](const std::string &tag) { return holds(list, tag); }))
            matches.push_back(entry.key());
    }
    QStringList out;
    out.reserve(static_cast<int>(matches.size()));
    for (std::string_view name : matches)
        out << jsonq::toQString(name);
    return out;
}

QStringList withTagSelected(QStringList selected, const QString &text) {
    if (!selected.contains(text, Qt::CaseSensitive))
        selected.append(text);
    return selected;
}

QStringList withTagUnselected(QStringList selected, const QString &text) {
    const auto first = selected.indexOf(text);
    // Only the first occurrence goes: "a" taken from [a, b, a] leaves [b, a]. An absent tag gives
    // -1 and changes nothing.
    if (first >= 0)
        selected.removeAt(first);
    return selected;
}

std::optional<QString> storedPath(const JsonValue &pathDoc, const QString &name) {
    const json::object &paths = jsonq::rootObject(pathDoc);
    const QByteArray key = name.toUtf8();
    const auto it = paths.find(std::string_view(key.constData(), static_cast<size_t>(key.size())));
    // A value that is no string counts as no stored path rather than as an error.
    if (it == paths.end() || !it->value().is_string())
        return std::nullopt;
    return jsonq::toQString(it->value().get_string());
}
