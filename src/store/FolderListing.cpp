#include "FolderListing.h"

#include <algorithm>
#include <vector>

FolderSplit splitListing(const JsonValue &doc, const QStringList &listing) {
    const json::object &files = jsonq::objectMember(jsonq::rootObject(doc), "file");

    // One lookup per listed name, and the members of an object lie in key order, so a found
    // member's position is its place among the keys: the cost follows the folder, not the store.
    std::vector<std::size_t> found;
    FolderSplit split;
    for (const QString &name : listing) {
        const QByteArray utf8 = name.toUtf8();
        const auto it = files.find(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        // Compared again as text: a name the file system gave with broken UTF-16 turns into
        // replacement characters in UTF-8 and must not match a key that holds them.
        if (it != files.end() && jsonq::toQString(it->key()) == name)
            found.push_back(static_cast<std::size_t>(it - files.begin()));
        else
            split.untagged.append(name);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    split.tagged.reserve(static_cast<int>(found.size()));
    for (const std::size_t index : found)
        split.tagged.append(jsonq::toQString(files.begin()[index].key()));
    return split;
}
