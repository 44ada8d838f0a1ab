#pragma once

#include "rules/DocumentShape.h"
#include "rules/TagRename.h"
#include <QHash>
#include <QList>
#include <QString>

namespace tagstore {

// How many keys of `file` have a list that holds each name, a file counted once however often its
// list holds the name, in one pass over `file`. With `renames`, every name is counted under the
// name it will have once they are applied (a merged tag counts the files of both). It only
// informs: a document without a usable `file` counts nothing, and a file whose tags are no list
// counts for no tag.
QHash<QString, int> filesPerTag(const jsonq::JsonValue &doc, const QList<TagRename> &renames = {});

// The tooltip of a tag carried by `files` files.
QString fileCountText(int files);

} // namespace tagstore
