/*
 * Counts files per tag in one walk over `file`. Each distinct final name gets a number that
 * indexes a vector of counters; a string finds its number by the address of its characters or,
 * when that address is new, by its text after renaming. The document is not changed during the
 * walk, so the addresses stay usable as keys. Names and counters are joined into the returned hash
 * at the end.
 */
#include "rules/TagCounts.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tagstore {
namespace {

// Addresses of units to tag numbers: open addressing, linear probing, kept at most half full.
class UnitsTable {
public:
    UnitsTable() : slots_(1024) {}

    // Stops at the first free slot, which the half-full limit guarantees. -1 means the address is
    // new, though the tag itself may have a number already.
    int find(const QChar *units) const {
        for (std::size_t i = slotOf(units);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].units == units)
                return slots_[i].tag;
            if (!slots_[i].units)
                return -1;
        }
    }

    void insert(const QChar *units, int tag) {
        // With 1024 slots the 513th address would pass the half, so the table doubles first.
        if (2 * (used_ + 1) > slots_.size())
            grow();
        place(units, tag);
        ++used_;
    }

private:
    struct Slot {
        const QChar *units = nullptr;
        int tag = -1;
    };

    std::size_t slotOf(const QChar *units) const {
        auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(units));
        // The product's higher bits depend on more of the address, and the shift brings them down.
        // The mask picks a valid slot evenly only while the size is a power of two, which 1024 and
        // doubling keep.
        bits *= 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(bits >> 20) & (slots_.size() - 1);
    }

    void place(const QChar *units, int tag) {
        std::size_t i = slotOf(units);
        while (slots_[i].units)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = {units, tag};
    }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        // After the swap place() probes the new, empty table; `used_` stays, as the same entries
        // go back in.
        old.swap(slots_);
        for (const Slot &slot : old)
            if (slot.units)
                place(slot.units, slot.tag);
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

} // namespace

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
    // its units in a small open table that stays in the cache, without hashing its text: a few
    // thousand distinct tags over millions of elements.
    std::vector<int> perTag;
    QList<QString> names;
    QHash<QString, int> byName;
    UnitsTable byUnits;
    std::vector<int> inThisList;
    for (const jsonq::JsonMember &entry : files->object()) {
        if (!entry.value.isArray())
            continue;
        inThisList.clear();
        for (const JsonValue &v : entry.value.array()) {
            if (!v.isString())
                continue;
            const QStringView units = v.stringView();
            // An empty string bypasses the table, where a null address would look like a free
            // slot, and is numbered by its text.
            int tag = units.isEmpty() ? -1 : byUnits.find(units.data());
            if (tag < 0) {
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
                    byUnits.insert(units.data(), tag);
            }
            // With a renamed to b, the list [a, b] yields the same number twice and counts once.
            if (std::find(inThisList.begin(), inThisList.end(), tag) == inThisList.end()) {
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
