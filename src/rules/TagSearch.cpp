/*
 * Answers tag queries over parsed documents and edits the search window's selection lists. Queries
 * on the tag document start at its root and read `file_all` or `file`, where tagList() checks an
 * entry before its tags are used, while storedPath() looks a name up directly in the root of the
 * path document. The selection functions change their own copy of the list and return it, so no
 * state is kept between calls.
 */
#include "rules/TagSearch.h"

#include "store/StoreError.h"

#include <algorithm>

using jsonq::JsonValue;

namespace tagstore {

using jsonq::JsonArray;
using jsonq::JsonObject;

namespace {

const JsonArray &tagList(const jsonq::JsonMember &entry) {
    if (!entry.value.isArray())
        throw StoreError(StoreError::Kind::BadShape,
                         QStringLiteral("数据的结构不对：文件“%1”的标签不是列表").arg(entry.key));
    return entry.value.array();
}

bool holds(const JsonArray &tags, const QString &tag) {
    return std::any_of(tags.begin(), tags.end(), [&tag](const JsonValue &v) {
        // Checked first, so an element of another type counts as no match rather than being read
        // as text.
        if (!v.isString())
            return false;
        return jsonq::sameText(v.stringView(), tag);
    });
}

} // namespace

QStringList publishedNames(const JsonValue &doc) {
    return jsonq::stringList(jsonq::arrayMember(jsonq::rootObject(doc), QStringLiteral("file_all")),
                             QStringLiteral("file_all"));
}

std::optional<QStringList> fileTags(const JsonValue &doc, const QString &name) {
    const JsonObject &files = jsonq::objectMember(jsonq::rootObject(doc), QStringLiteral("file"));
    const auto it = files.find(name);
    // A name without an entry gives nullopt, whereas an entry with an empty list gives an empty
    // list.
    if (it == files.end())
        return std::nullopt;
    QStringList tags;
    for (const JsonValue &v : tagList(*it))
        if (v.isString())
            tags << v.string();
    return tags;
}

QStringList filesWithTags(const JsonValue &doc, const QStringList &wanted) {
    return filesWithTags(doc, wanted, {});
}

QStringList filesWithTags(const JsonValue &doc, const QStringList &wanted,
                          const QStringList &excluded) {
    const JsonObject &files = jsonq::objectMember(jsonq::rootObject(doc), QStringLiteral("file"));
    QStringList out;
    for (const jsonq::JsonMember &entry : files) {
        // Fetched before the tests: with both selections empty neither lambda runs, yet a value
        // that is not a list must still throw.
        const JsonArray &list = tagList(entry);
        // With a and b wanted and c excluded, [b, a] passes, [a, b, c] and [a] do not.
        if (std::all_of(wanted.begin(), wanted.end(),
                        [&list](const QString &tag) { return holds(list, tag); }) &&
            std::none_of(excluded.begin(), excluded.end(),
                         [&list](const QString &tag) { return holds(list, tag); }))
            out << entry.key;
    }
    return out;
}

QList<TagChoice> withChoice(QList<TagChoice> choices, const TagChoice &choice) {
    for (TagChoice &held : choices)
        if (held.tag == choice.tag) {
            held.excluded = choice.excluded;
            return choices;
        }
    choices.append(choice);
    return choices;
}

QList<TagChoice> withoutChoice(QList<TagChoice> choices, const TagChoice &choice) {
    // Equality includes `excluded`, so a selected entry is not removed by an excluded choice of
    // the same tag.
    const auto first = choices.indexOf(choice);
    if (first >= 0)
        choices.removeAt(first);
    return choices;
}

QStringList withTagSelected(QStringList selected, const QString &text) {
    if (!selected.contains(text, Qt::CaseSensitive))
        selected.append(text);
    return selected;
}

QStringList withTagUnselected(QStringList selected, const QString &text) {
    const auto first = selected.indexOf(text);
    if (first >= 0)
        selected.removeAt(first);
    return selected;
}

std::optional<QString> storedPath(const JsonValue &pathDoc, const QString &name) {
    const JsonValue *path = jsonq::rootObject(pathDoc).value(name);
    if (!path || !path->isString())
        return std::nullopt;
    return path->string();
}

} // namespace tagstore
