#include "FolderListing.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tagstore {

FolderSplit splitListing(const JsonValue &doc, const QStringList &listing) {
    const jsonq::JsonObject &files =
        jsonq::objectMember(jsonq::rootObject(doc), QStringLiteral("file"));

    // One lookup per listed name, and the members of an object lie in key order, so a found
    // member's position is its place among the keys: the cost follows the folder, not the store.
    std::vector<std::pair<std::size_t, const QString *>> found; // position of the key, its name
    FolderSplit split;
    for (const QString &name : listing) {
        const auto it = files.find(name);
        if (it != files.end())
            found.emplace_back(static_cast<std::size_t>(it - files.begin()), &name);
        else
            split.untagged.append(name);
    }
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    split.tagged.reserve(static_cast<int>(found.size()));
    for (std::size_t i = 0; i < found.size(); ++i)
        if (i == 0 || found[i].first != found[i - 1].first) // a name listed twice shows once
            split.tagged.append(*found[i].second);
    return split;
}

} // namespace tagstore
