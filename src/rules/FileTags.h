#pragma once

#include "rules/DocumentShape.h"
#include <QString>
#include <QStringList>

namespace tagstore {

// The file tag editor's OK, split by document. Names are stored as the UTF-16 units they hold, a
// lone surrogate (Windows allows such file names) included.

// Sets the tag list of `name` in `file`, replacing the whole previous list: a new name goes to the
// end, a name already there keeps its place. The tags are not checked against `mark_all`. BadShape
// (document unchanged) when the document is no object or `file` is missing or no object.
void setFileTags(jsonq::JsonValue &doc, const QString &name, const QStringList &tags);

// Records folder + "/" + name as the path of `name`, joined as they are (a folder ending in "/"
// gives two in a row). BadShape (document unchanged) when the path document is no object.
void recordPath(jsonq::JsonValue &pathDoc, const QString &name, const QString &folder);

} // namespace tagstore
