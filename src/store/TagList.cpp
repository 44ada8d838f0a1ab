/*
 * Reads and edits the list of defined tags in a tag document. saveTagList() checks shapes,
 * replaces `mark_all`, then takes the tags that are gone from it out of `mark` and the file lists.
 * addTag() only works out the new rows and touches no document.
 */
#include "TagList.h"

#include "StoreError.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

QStringList storedTags(const JsonValue &doc) {
    return jsonq::stringList(jsonq::arrayMember(jsonq::rootObject(doc), "mark_all"), "mark_all");
}

void saveTagList(JsonValue &doc, const QStringList &rows) {
    json::object &root = jsonq::rootObject(doc);
    // A copy made before `mark_all` is replaced, since the removed tags are found by comparing the
    // old list with `rows`.
    const QStringList oldTags = storedTags(doc);
    json::object &mark = jsonq::objectMember(root, "mark");
    json::object &files = jsonq::objectMember(root, "file");
    // Every list is checked before the first change, so a throw here leaves the document
    // unaltered, and the later pass can call get_array() without a test.
    for (const auto &entry : files)
        if (!entry.value().is_array())
            throw StoreError(StoreError::Kind::BadShape,
                             QStringLiteral("数据的结构不对：文件“%1”的标签不是列表")
                                 .arg(jsonq::toQString(entry.key())));

    std::unordered_set<std::string> kept;
    for (const QString &tag : rows)
        kept.insert(tag.toStdString());
    std::vector<std::string> removedTags; // old-list order, each once
    for (const QString &tag : oldTags) {
        std::string utf8 = tag.toStdString();
        if (!kept.count(utf8) &&
            std::find(removedTags.begin(), removedTags.end(), utf8) == removedTags.end())
            removedTags.push_back(std::move(utf8));
    }

    // Assigned through the member itself: operator[] may rehash the root object even for a key it
    // has, which would leave `mark` and `files` dangling.
    jsonq::arrayMember(root, "mark_all") = jsonq::toArray(rows);
    for (const std::string &tag : removedTags) {
        // A removed tag need not have an entry. stable_erase() keeps the order of the others,
        // where erase() would move the last one into the gap.
        auto it = mark.find(tag);
        if (it != mark.end())
            mark.stable_erase(it);
    }
    if (removedTags.empty())
        return;
    // One pass over every list: each removed tag loses its first occurrence only.
    const std::unordered_set<std::string_view> removed(removedTags.begin(), removedTags.end());
    std::vector<std::string_view> dropped; // views into removedTags, never into the list
    for (auto &entry : files) {
        json::array &tags = entry.value().get_array();
        dropped.clear();
        for (auto it = tags.begin(); it != tags.end();) {
            if (it->is_string()) {
                const auto found = removed.find(std::string_view(it->get_string()));
                // A tag already in `dropped` is left alone: with "a" removed, [a, b, a] becomes
                // [b, a].
                if (found != removed.end() &&
                    std::find(dropped.begin(), dropped.end(), *found) == dropped.end()) {
                    dropped.push_back(*found);
                    it = tags.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }
}

TagAddition addTag(const QStringList &rows, const QString &text) {
    using Result = TagAddition::Result;
    if (text.contains(QLatin1Char(' ')))
        return {Result::HoldsSpace, {}};
    if (text.isEmpty())
        return {Result::Empty, {}};
    if (rows.contains(text))
        return {Result::AlreadyListed, {}};
    // The new tag goes to the front: "c" added to [a, b] gives [c, a, b].
    return {Result::Added, QStringList{text} + rows};
}
