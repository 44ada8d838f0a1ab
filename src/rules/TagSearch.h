#pragma once

#include "rules/DocumentShape.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tagstore {

// The rules of the search window. What looks into a document throws StoreError BadShape when the
// document lacks the member it needs or holds it in another type.

// The published file names (`file_all`), in stored order, duplicates included.
QStringList publishedNames(const jsonq::JsonValue &doc);

// The tags of one file (its list in `file`), in stored order; nothing when the name is no key of
// `file`. Elements that are not strings (only a hand-edited file holds them) are no tags and are
// left out.
std::optional<QStringList> fileTags(const jsonq::JsonValue &doc, const QString &name);

// The keys of `file`, in document order, whose lists hold every wanted tag: exact comparison,
// order and repetitions do not matter, an empty selection matches every key. Checks every list,
// so a damaged entry fails the search wherever it stands.
QStringList filesWithTags(const jsonq::JsonValue &doc, const QStringList &wanted);

// The keys of `file`, in document order, whose lists hold every wanted tag and none of the
// excluded ones; with no wanted tag, every file that carries none of the excluded ones.
QStringList filesWithTags(const jsonq::JsonValue &doc, const QStringList &wanted,
                          const QStringList &excluded);

// One entry of the search window's selected list: a tag the files must carry, or, excluded, one
// they must not.
struct TagChoice {
    QString tag;
    bool excluded = false;
    friend bool operator==(const TagChoice &a, const TagChoice &b) {
        return a.tag == b.tag && a.excluded == b.excluded;
    }
    friend bool operator!=(const TagChoice &a, const TagChoice &b) { return !(a == b); }
};

// The entries after choosing `tag` one way: an entry of that tag takes the new way in its place (a
// tag is selected or excluded, never both); otherwise it is appended.
QList<TagChoice> withChoice(QList<TagChoice> choices, const TagChoice &choice);
// The entries after a double-click on one: the first equal entry goes, the others keep their order.
QList<TagChoice> withoutChoice(QList<TagChoice> choices, const TagChoice &choice);

// The selected tags after a click on `text`: appended at the end unless an entry already has
// exactly that text, so a tag is never selected twice.
QStringList withTagSelected(QStringList selected, const QString &text);

// The selected tags after a double-click on `text`: the first entry with exactly that text goes,
// the others keep their order.
QStringList withTagUnselected(QStringList selected, const QString &text);

// The full path stored for a name in the path document; nothing when the name has no entry or its
// value is not a string.
std::optional<QString> storedPath(const jsonq::JsonValue &pathDoc, const QString &name);

} // namespace tagstore
