#pragma once

#include "rules/DocumentShape.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tagstore {

// One rename the tag list dialog was given: every `from` becomes `to`. When `to` is a tag already,
// it is a merge.
struct TagRename {
    QString from;
    QString to;
};

// The tag list dialog's rename of one row: the typed text checked as adding checks it.
struct TagRenameCheck {
    enum class Result {
        Renamed,       // `rows` holds the text in the row's place
        Merge,         // another row holds the text: `rows` lacks the renamed row
        HoldsSpace,    // the text holds U+0020 (tested first, as for adding)
        Empty,         // nothing typed
        AlreadyListed, // the row holds this very text already
    };
    Result result = Result::Renamed;
    QStringList rows; // the new working list, when Renamed or Merge
};

// Where each renamed name ends once all renames are applied in order (A -> B then B -> C takes A to
// C); a name renamed away and back is not in it.
QHash<QString, QString> finalNames(const QList<TagRename> &renames);

TagRenameCheck renameRow(const QStringList &rows, int row, const QString &text);

// Applies the renames in order to the whole document: in `mark_all` and in each list of `file`
// every old name becomes the new one, a name that then stands twice standing once, at its first
// place; in `mark` the old name's entry takes the new name in its place or, when the new name has
// an entry, is appended to it (names there already skipped) and removed. Needs `mark` and `file`
// (an object of lists) whenever there is a rename; checks the whole shape first, so a BadShape
// leaves the document as it was. Lists that hold no old name are not touched.
void renameTags(jsonq::JsonValue &doc, const QList<TagRename> &renames);

// The dialog's Save: the renames, then saveTagList() with the table, in one document. `known` (the
// tags the user could have taken out) is read as the renames leave it: a tag renamed and then
// deleted is taken out under its new name.
void saveRenamedTagList(jsonq::JsonValue &doc, const QStringList &rows,
                        const QList<TagRename> &renames,
                        const std::optional<QStringList> &known = std::nullopt);

} // namespace tagstore
