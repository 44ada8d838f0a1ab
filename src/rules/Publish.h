#pragma once

#include "rules/DocumentShape.h"

namespace tagstore {

// The folder window's Save. `file_all` becomes its previous entries, each name once and in their
// order (entries that are no names stay as they are), followed by the keys of `file` it lacked, in
// key order. Then, for each key of `file` in order and each tag of its list in order, the name is
// appended to the tag's `mark` entry when there is one; names already there are not looked for,
// so each Save appends again, and no entry is created. Checks the whole shape first (`file` an
// object of lists, `file_all` a list, `mark` an object whose entries for used tags are lists), so a
// BadShape leaves the document as it was.
void publishFiles(jsonq::JsonValue &doc);

} // namespace tagstore
