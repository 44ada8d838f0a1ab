#pragma once

#include "JsonAccess.h"
#include <QStringList>

namespace tagstore {

// A folder's entries split by the tag document: which names are keys of `file` and which are not.
struct FolderSplit {
    QStringList tagged;   // keys of `file` that are listed, in `file` key order
    QStringList untagged; // listed names that are no key of `file`, in listing order
};

// Names are compared exactly, case included. Only the keys of `file` count; their lists are not
// looked at. BadShape when the document is no object or `file` is missing or no object.
FolderSplit splitListing(const JsonValue &doc, const QStringList &listing);

} // namespace tagstore
