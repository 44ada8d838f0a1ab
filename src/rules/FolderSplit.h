#pragma once

#include "rules/DocumentShape.h"
#include <QStringList>
#include <vector>

namespace tagstore {

// A folder's entries split by the tag document: which names are keys of `file` and which are not.
struct FolderSplit {
    QStringList tagged;   // keys of `file` that are listed, in `file` key order
    QStringList untagged; // listed names that are no key of `file`, in listing order
};

// Names are compared exactly, case included. Only the keys of `file` count; their lists are not
// looked at. BadShape when the document is no object or `file` is missing or no object.
FolderSplit splitListing(const jsonq::JsonValue &doc, const QStringList &listing);

// The same split, made one name at a time as a folder is read, so that a tagged name is never
// held twice: the split keeps the document's own key for it. The document must outlast it.
class FolderSplitter {
public:
    explicit FolderSplitter(const jsonq::JsonValue &doc); // BadShape, as splitListing
    void add(QString name);
    FolderSplit finish();

private:
    const jsonq::JsonObject &files_;
    std::vector<std::size_t> found_; // positions of the listed keys
    FolderSplit split_;
};

} // namespace tagstore
