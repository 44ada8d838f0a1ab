#include "rules/Publish.h"

#include "store/StoreError.h"
#include "json/StringSet.h"

#include <cstdint>
#include <vector>

using jsonq::JsonValue;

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

    JsonValue *of(QStringView tag) {
        const QChar *text = tag.data();
        Slot &slot = slots_[(reinterpret_cast<std::uintptr_t>(text) >> 4) % kSlots];
        if (slot.text != text || slot.size != tag.size())
            slot = Slot{text, tag.size(), mark_.value(tag.toString())};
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

// The position of `key` in `object`, size() when missing; `likely` is looked at first.
std::size_t positionOf(const JsonObject &object, QStringView key, std::size_t likely) {
    if (likely < object.size()) {
        if (jsonq::sameText((object.begin() + static_cast<std::ptrdiff_t>(likely))->key, key))
            return likely;
    }
    return static_cast<std::size_t>(object.find(key.toString()) - object.begin());
}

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
            const JsonValue *list = lists.of(tag.stringView());
            if (list && !list->isArray())
                throw badShape(QStringLiteral("标签“%1”的文件列表不是列表").arg(tag.string()));
        }
    }

    // Each name once: a key of `file` is marked by its position (the object's own index finds it,
    // with no set of two million names to build); any other name, left from a file no longer
    // tagged or written by hand, goes through a set of its own.
    JsonArray names;
    names.reserve(published.size() + files.size());
    std::vector<bool> listed(files.size());
    jsonq::StringSet others;
    // file_all mostly lists the keys of `file` in their order, so the key after the one found
    // last is tried before any lookup.
    std::size_t next = 0;
    for (JsonValue &name : published) {
        bool first = true; // a hand-written entry that is no name is kept as it is
        if (name.isString()) {
            const std::size_t at = positionOf(files, name.stringView(), next);
            next = at + 1;
            if (at == files.size()) {
                first = others.insert(name.string());
            } else {
                first = !listed[at];
                listed[at] = true;
            }
        }
        if (first)
            names.push_back(std::move(name));
    }
    std::size_t at = 0;
    for (const jsonq::JsonMember &entry : files)
        if (!listed[at++])
            names.emplace_back(entry.key);
    published = std::move(names);

    for (const jsonq::JsonMember &entry : files)
        for (const JsonValue &tag : entry.value.array()) {
            if (!tag.isString())
                continue;
            if (JsonValue *list = lists.of(tag.stringView()))
                list->array().emplace_back(entry.key);
        }
}

} // namespace tagstore
