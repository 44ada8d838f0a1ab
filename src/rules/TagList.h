#pragma once

#include "rules/DocumentShape.h"
#include <QStringList>
#include <optional>

namespace tagstore {

// The defined tags (`mark_all`) of a tag document, in stored order. BadShape when the document is
// no object or `mark_all` is not an array of strings.
QStringList storedTags(const jsonq::JsonValue &doc);

// Stores `rows` as the new `mark_all` (in its place) and takes every removed tag out of the
// document: its `mark` entry goes, and each file's list loses its first occurrence. `mark` and
// `file` (an object of lists) are looked at only when a tag is removed. Checks the shape first, so
// a BadShape leaves the document as it was.
// A removed tag is one the stored list has and `rows` lacks that is also in `known`: the tags the
// user could have taken out (those listed when the table was built, and each one deleted since).
// A stored tag outside both was added by another program meanwhile and is kept, after `rows` in
// stored order, and on its files. Without `known` every stored tag `rows` lacks is removed.
void saveTagList(jsonq::JsonValue &doc, const QStringList &rows,
                 const std::optional<QStringList> &known = std::nullopt);

// The tag list dialog's add button: the typed text checked against the working list.
struct TagAddition {
    enum class Result {
        Added,         // `rows` holds the text on top of the former rows
        HoldsSpace,    // the text holds U+0020 (tested first, so blanks alone land here)
        Empty,         // nothing typed
        AlreadyListed, // a row holds exactly this text
    };
    Result result = Result::Added;
    QStringList rows; // the new working list, when Added
};

// Only U+0020 counts as a space; the text is taken untrimmed and compared exactly.
TagAddition addTag(const QStringList &rows, const QString &text);

} // namespace tagstore
