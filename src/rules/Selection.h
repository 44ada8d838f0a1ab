#pragma once

#include <QString>
#include <QStringList>

namespace tagstore {

// The file tag editor keeps its chosen tags as one text: the tags joined by ",". Two readings of it
// are used on purpose: the raw parts decide whether a tag was chosen already, the parse is what the
// editor shows and stores.

// The text split at every "," with nothing trimmed or dropped ("" gives one empty part).
QStringList rawParts(const QString &text);

// The text split at every ",", each part trimmed of white space at both ends (any Unicode white
// space, the ideographic space included), empty parts dropped, order kept.
QStringList parseSelection(const QString &text);

// True when `tag` equals one of the raw parts of the text.
bool alreadyChosen(const QString &text, const QString &tag);

// The text with `tag` appended after a ",": after additions alone the text starts with ",".
QString withTag(const QString &text, const QString &tag);

// The parse of the text without the first part equal to `tag`, joined by "," (no leading or
// trailing ","). A tag that is no part leaves the parse as it is.
QString withoutTag(const QString &text, const QString &tag);

} // namespace tagstore
