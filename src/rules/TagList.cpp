/*
 * Reads, rewrites and extends the list of defined tags. saveTagList() sorts the stored tags into
 * kept and removed ones, checks the members it will touch and only then writes; when nothing is
 * removed it ends after `mark_all`. addTag() works on the given rows alone and touches no
 * document.
 */
#include "rules/TagList.h"

#include "store/StoreError.h"
#include "json/StringSet.h"

#include <algorithm>
#include <vector>

using jsonq::JsonValue;

namespace tagstore {

using jsonq::JsonArray;
using jsonq::JsonObject;

QStringList storedTags(const JsonValue &doc) {
    return jsonq::stringList(jsonq::arrayMember(jsonq::rootObject(doc), QStringLiteral("mark_all")),
                             QStringLiteral("mark_all"));
}

void saveTagList(JsonValue &doc, const QStringList &rows, const std::optional<QStringList> &known) {
    JsonObject &root = jsonq::rootObject(doc);
    const QStringList oldTags = storedTags(doc);

    jsonq::StringSet kept(std::size_t(rows.size()));
    for (const QString &tag : rows)
        kept.insert(tag);
    jsonq::StringSet removable(std::size_t(known ? known->size() : 0));
    if (known)
        for (const QString &tag : *known)
            removable.insert(tag);
    QStringList newTags = rows;
    jsonq::StringSet removed(std::size_t(oldTags.size()));
    QStringList removedTags; // old-list order, each once
    for (const QString &tag : oldTags) {
        if (kept.contains(tag))
            continue;
        // Stored [a, b, c] with rows [a] and known [a, b] removes b and stores [a, c]. An empty
        // `known` removes nothing, unlike a missing one.
        if (known && !removable.contains(tag)) {
            kept.insert(tag); // unseen by the user: kept, each once
            newTags.append(tag);
        } else if (removed.insert(tag)) {
            removedTags.append(tag);
        }
    }

    // These stay null when nothing is removed, so the list can be saved even if `mark` or `file`
    // has the wrong shape.
    JsonObject *mark = nullptr;
    JsonObject *files = nullptr;
    if (!removedTags.isEmpty()) {
        mark = &jsonq::objectMember(root, QStringLiteral("mark"));
        files = &jsonq::objectMember(root, QStringLiteral("file"));
        // A file whose tags are no list may hold a removed tag that cannot be taken out.
        for (const jsonq::JsonMember &entry : *files)
            if (!entry.value.isArray())
                throw StoreError(
                    StoreError::Kind::BadShape,
                    QStringLiteral("数据的结构不对：文件“%1”的标签不是列表").arg(entry.key));
    }

    // The first change to the document: the shape checks lie above, and `mark_all` itself passed
    // in storedTags().
    jsonq::arrayMember(root, QStringLiteral("mark_all")) = jsonq::toArray(newTags);
    if (removedTags.isEmpty())
        return;
    for (const QString &tag : removedTags)
        mark->erase(tag);
    // One pass over every list: each removed tag loses its first occurrence only.
    std::vector<QString> dropped; // the removed tags this list lost already
    for (jsonq::JsonMember &entry : *files) {
        JsonArray &tags = entry.value.array();
        dropped.clear();
        for (auto it = tags.begin(); it != tags.end();) {
            if (it->isString() && removed.contains(it->stringView())) {
                // Copied out because erase() destroys the element. erase() returns the one after
                // it, so the loop must not step forward as well. With x removed, [x, y, x] becomes
                // [y, x].
                const QString tag = it->string();
                if (std::find(dropped.begin(), dropped.end(), tag) == dropped.end()) {
                    dropped.push_back(tag);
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
    // Rows [b] and the text "a" give [a, b]; the caller's list is unchanged.
    return {Result::Added, QStringList{text} + rows};
}

} // namespace tagstore
