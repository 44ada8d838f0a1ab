#include "Publish.h"

#include "StoreError.h"
#include "StringSet.h"

#include <cstdint>
#include <vector>

namespace tagstore {

using jsonq::JsonArray;
using jsonq::JsonObject;

namespace {

StoreError badShape(const QString &what) {
    return StoreError(StoreError::Kind::BadShape, QStringLiteral("数据的结构不对：%1").arg(what));
}

// The entries of `mark` by tag. The tags in the lists of `file` are a few strings shared many times
// over (one per tag since the document was read), so each is looked up by its text only once;
// the same characters at the same address are the same tag, as no string changes meanwhile.
class MarkLists {
public:
    explicit MarkLists(JsonObject &mark) : mark_(mark) {}

    JsonValue *of(const QString &tag) {
        const QChar *text = tag.constData();
        Slot &slot = slots_[(reinterpret_cast<std::uintptr_t>(text) >> 4) % kSlots];
        if (slot.text != text || slot.size != tag.size())
            slot = Slot{text, tag.size(), mark_.value(tag)};
        return slot.list;
    }

private:
    struct Slot {
        const QChar *text = nullptr;
        qsizetype size = -1;
        JsonValue *list = nullptr;
    };
    static constexpr std::size_t kSlots = 4096;
    JsonObject &mark_;
    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

} // namespace

void publishFiles(JsonValue &doc) {
    JsonObject &root = jsonq::rootObject(doc);
    const JsonObject &files = jsonq::objectMember(root, QStringLiteral("file"));
    JsonArray &published = jsonq::arrayMember(root, QStringLiteral("file_all"));
    JsonObject &mark = jsonq::objectMember(root, QStringLiteral("mark"));
    MarkLists lists(mark);

    for (const jsonq::JsonMember &entry : files) {
        if (!entry.value.isArray())
            throw badShape(QStringLiteral("文件“%1”的标签不是列表").arg(entry.key));
        for (const JsonValue &tag : entry.value.array()) {
            if (!tag.isString())
                continue; // no tag, so no entry of `mark` to extend
            const JsonValue *list = lists.of(tag.string());
            if (list && !list->isArray())
                throw badShape(QStringLiteral("标签“%1”的文件列表不是列表").arg(tag.string()));
        }
    }

    JsonArray names;
    names.reserve(published.size() + files.size());
    jsonq::StringSet seen(published.size() + files.size());
    for (JsonValue &name : published)
        // A hand-written entry that is no name is kept as it is; only names are kept once.
        if (!name.isString() || seen.insert(name.string()))
            names.push_back(std::move(name));
    for (const jsonq::JsonMember &entry : files)
        if (seen.insert(entry.key))
            names.emplace_back(entry.key);
    published = std::move(names);

    for (const jsonq::JsonMember &entry : files)
        for (const JsonValue &tag : entry.value.array()) {
            if (!tag.isString())
                continue;
            if (JsonValue *list = lists.of(tag.string()))
                list->array().emplace_back(entry.key);
        }
}

} // namespace tagstore
