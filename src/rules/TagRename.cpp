/*
 * Applies an ordered list of tag renames to `mark_all`, `mark` and the files' lists. finalNames()
 * folds chains into one map from old to last name, with which renameInList() rewrites a list in a
 * single pass; `mark` goes through the renames one by one, since its entries move or merge at each
 * step. renameTags() makes its checks before its first write, and checkMark() rehearses the steps
 * renameInMark() will take. saveRenamedTagList() renames first, then leaves removals to
 * saveTagList(), while renameRow() only judges one edit of the working rows.
 */
#include "rules/TagRename.h"

#include "rules/TagList.h"
#include "store/StoreError.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace tagstore {

using jsonq::JsonValue;

using jsonq::JsonArray;
using jsonq::JsonMember;
using jsonq::JsonObject;

namespace {

StoreError badShape(const QString &what) {
    return StoreError(StoreError::Kind::BadShape, QStringLiteral("数据的结构不对：%1").arg(what));
}

// Renames the strings of one list; each new name stands once, at its first place. False when the
// list holds no renamed name (and is left alone).
bool renameInList(JsonArray &list, const QHash<QString, QString> &names,
                  const QSet<QString> &targets) {
    bool touched = false;
    for (const JsonValue &v : list)
        if (v.isString() && names.contains(v.string())) {
            touched = true;
            break;
        }
    if (!touched)
        return false;
    JsonArray out;
    out.reserve(list.size());
    QSet<QString> placed;
    for (JsonValue &v : list) {
        if (!v.isString()) {
            out.push_back(std::move(v));
            continue;
        }
        const QString name = names.value(v.string(), v.string());
        // Only names that some rename leads to are made unique; other duplicates stay. With a
        // renamed to b, [a, x, x, b] becomes [b, x, x].
        if (targets.contains(name)) {
            if (placed.contains(name))
                continue;
            placed.insert(name);
        }
        out.emplace_back(name);
    }
    list = std::move(out);
    return true;
}

// The checks renameInMark() relies on, made before anything changes: every entry a merge joins
// is a list.
void checkMark(const JsonObject &mark, const QList<TagRename> &renames) {
    // With entries a and c, the renames a to b and b to c first move a's flag to b, then require
    // both it and c's to be true.
    QHash<QString, bool> isList; // the entries as the renames leave them
    for (const JsonMember &m : mark)
        if (!isList.contains(m.key))
            isList.insert(m.key, m.value.isArray());
    for (const TagRename &r : renames) {
        const auto from = isList.find(r.from);
        if (from == isList.end() || r.from == r.to)
            continue;
        // Read before the erase makes `from` unusable.
        const bool fromList = from.value();
        isList.erase(from);
        const auto to = isList.find(r.to);
        if (to == isList.end()) {
            isList.insert(r.to, fromList);
            continue;
        }
        if (!fromList || !to.value())
            throw badShape(QStringLiteral("“mark”中“%1”或“%2”的文件不是列表").arg(r.from, r.to));
    }
}

void renameInMark(JsonObject &mark, const TagRename &r) {
    const auto from = mark.find(r.from);
    if (from == mark.end() || r.from == r.to)
        return;
    if (JsonValue *to = mark.value(r.to)) {
        JsonArray &target = to->array();
        // Merging [f2, f3] into [f1, f2] gives [f1, f2, f3]. Equal names returned above, so the
        // list being read is not the one that grows.
        for (const JsonValue &name : mark.value(r.from)->array()) {
            bool there = false;
            for (const JsonValue &held : target)
                if (held == name) {
                    there = true;
                    break;
                }
            if (!there)
                target.push_back(name);
        }
        mark.erase(r.from);
        return;
    }
    // The entry takes the new name in its place: the object is rebuilt in its order.
    std::vector<JsonMember> members;
    members.reserve(mark.size());
    for (JsonMember &m : mark)
        members.push_back(m.key == r.from ? JsonMember{r.to, std::move(m.value)} : std::move(m));
    mark = JsonObject(std::move(members));
}

} // namespace

QHash<QString, QString> finalNames(const QList<TagRename> &renames) {
    QHash<QString, QString> out;
    for (const TagRename &r : renames) {
        // Names that already lead to `from` move on with it: a to b, then b to c, leaves a at c,
        // and b at c as well.
        for (auto it = out.begin(); it != out.end(); ++it)
            if (it.value() == r.from)
                it.value() = r.to;
        // A name mapped earlier is not mapped anew, as its old holders have moved on: a to b, then
        // a to c, leaves a at b.
        if (!out.contains(r.from))
            out.insert(r.from, r.to);
    }
    // A name renamed away and back is a name unchanged.
    for (auto it = out.begin(); it != out.end();)
        it = it.key() == it.value() ? out.erase(it) : std::next(it);
    return out;
}

TagRenameCheck renameRow(const QStringList &rows, int row, const QString &text) {
    using Result = TagRenameCheck::Result;
    if (text.contains(QLatin1Char(' ')))
        return {Result::HoldsSpace, {}};
    if (text.isEmpty())
        return {Result::Empty, {}};
    // `row` must be a valid index: value() tolerates one out of range, but removeAt() and [] below
    // do not.
    if (rows.value(row) == text)
        return {Result::AlreadyListed, {}};
    QStringList out = rows;
    if (rows.contains(text)) {
        // The row already holding the text stays where it is: [a, b, c] with row 0 set to c
        // becomes [b, c].
        out.removeAt(row);
        return {Result::Merge, out};
    }
    out[row] = text;
    return {Result::Renamed, out};
}

void renameTags(JsonValue &doc, const QList<TagRename> &renames) {
    if (renames.isEmpty())
        return;
    JsonObject &root = jsonq::rootObject(doc);
    JsonArray &markAll = jsonq::arrayMember(root, QStringLiteral("mark_all"));
    storedTags(doc); // strings only
    JsonObject &mark = jsonq::objectMember(root, QStringLiteral("mark"));
    JsonObject &files = jsonq::objectMember(root, QStringLiteral("file"));
    for (const JsonMember &entry : files)
        if (!entry.value.isArray())
            throw badShape(QStringLiteral("文件“%1”的标签不是列表").arg(entry.key));
    // The last check; the document changes from renameInList() on.
    checkMark(mark, renames);

    const QHash<QString, QString> names = finalNames(renames);
    QSet<QString> targets;
    for (const QString &to : names)
        targets.insert(to);
    // `mark_all` as renamed, so that the Save's cleanup after this does not take a renamed tag for
    // a deleted one.
    renameInList(markAll, names, targets);
    for (const TagRename &r : renames)
        renameInMark(mark, r);
    if (names.isEmpty())
        return;
    for (JsonMember &entry : files)
        renameInList(entry.value.array(), names, targets);
}

void saveRenamedTagList(JsonValue &doc, const QStringList &rows, const QList<TagRename> &renames,
                        const std::optional<QStringList> &known) {
    // When there are renames, this has already checked each shape saveTagList() needs, so that
    // call does not fail with the renames already made.
    renameTags(doc, renames);
    if (!known) {
        saveTagList(doc, rows);
        return;
    }
    const QHash<QString, QString> names = finalNames(renames);
    // The new names join the known ones. Otherwise a tag renamed from a to c and then deleted
    // would be stored as c, look like another program's addition and be kept.
    QStringList renamedKnown = *known;
    for (const QString &tag : *known)
        if (names.contains(tag))
            renamedKnown.append(names.value(tag));
    saveTagList(doc, rows, renamedKnown);
}

} // namespace tagstore
