#include "rules/FolderSplit.h"

#include <algorithm>
#include <utility>
#include <vector>

using jsonq::JsonValue;

namespace tagstore {

FolderSplitter::FolderSplitter(const JsonValue &doc)
    : files_(jsonq::objectMember(jsonq::rootObject(doc), QStringLiteral("file"))) {}

void FolderSplitter::add(QString name) {
    // One lookup per listed name, and the members of an object lie in key order, so a found
    // member's position is its place among the keys: the cost follows the folder, not the store.
    const auto it = files_.find(name);
    if (it != files_.end())
        found_.push_back(static_cast<std::size_t>(it - files_.begin()));
    else
        split_.untagged.append(std::move(name));
}

FolderSplit FolderSplitter::finish() {
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end()); // listed twice: once
    // The document's own key, equal to the listed name.
    split_.tagged.reserve(static_cast<int>(found_.size()));
    for (const std::size_t at : found_)
        split_.tagged.append(files_.begin()[static_cast<std::ptrdiff_t>(at)].key);
    found_ = {};
    return std::move(split_);
}

FolderSplit splitListing(const JsonValue &doc, const QStringList &listing) {
    FolderSplitter splitter(doc);
    for (const QString &name : listing)
        splitter.add(name);
    return splitter.finish();
}

} // namespace tagstore
