#include "rules/TagCounts.h"

#include <unordered_map>
#include <vector>

namespace tagstore {

using jsonq::JsonValue;

QHash<QString, int> filesPerTag(const JsonValue &doc, const QList<TagRename> &renames) {
    QHash<QString, int> counts;
    if (!doc.isObject())
        return counts;
    const jsonq::JsonValue *files = doc.object().value(QStringLiteral("file"));
    if (!files || !files->isObject())
        return counts;
    const QHash<QString, QString> finalName = finalNames(renames);

    // Equal strings of one parse share their units, so a tag is mostly found by the address of
    // its units, without hashing its text: a few thousand distinct tags over millions of elements.
    std::vector<int> perTag;
    QList<QString> names;
    QHash<QString, int> byName;
    std::unordered_map<const QChar *, int> byUnits;
    std::vector<int> inThisList;
    for (const jsonq::JsonMember &entry : files->object()) {
        if (!entry.value.isArray())
            continue;
        inThisList.clear();
        for (const JsonValue &v : entry.value.array()) {
            if (!v.isString())
                continue;
            const QStringView units = v.stringView();
            int tag = -1;
            const auto known = units.isEmpty() ? byUnits.end() : byUnits.find(units.data());
            if (known != byUnits.end()) {
                tag = known->second;
            } else {
                QString name = v.string();
                name = finalName.value(name, name);
                const auto found = byName.constFind(name);
                if (found != byName.constEnd()) {
                    tag = found.value();
                } else {
                    tag = static_cast<int>(perTag.size());
                    perTag.push_back(0);
                    names.append(name);
                    byName.insert(name, tag);
                }
                if (!units.isEmpty())
                    byUnits.emplace(units.data(), tag);
            }
            bool counted = false;
            for (const int seen : inThisList)
                if (seen == tag) {
                    counted = true;
                    break;
                }
            if (!counted) {
                inThisList.push_back(tag);
                ++perTag[static_cast<std::size_t>(tag)];
            }
        }
    }
    counts.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        counts.insert(names.at(i), perTag[static_cast<std::size_t>(i)]);
    return counts;
}

QString fileCountText(int files) {
    return QStringLiteral("%1 个文件").arg(files);
}

} // namespace tagstore
