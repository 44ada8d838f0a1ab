/*
 * Keeps an object's members in a vector, in insertion order, and finds them by key. Below
 * kIndexFrom members a lookup compares keys one after another; from there on it probes a hash
 * index of positions, built when first needed. Construction reduces repeated keys to one member,
 * and later lookups rely on that. Whatever moves members empties the index, and the next lookup
 * builds it again. An index can also be made apart by makeLookups() and handed in through
 * adoptLookups().
 */
#include "json/JsonValue.h"

#include <cstring>

namespace jsonq {
namespace {

// The smallest power of two, from 16 up, that leaves at least half the slots free: 100 members
// need 200, so 256. A power of two lets a mask pick the slot, and the free slots end each probe.
std::size_t slotCount(std::size_t members) {
    std::size_t n = 16;
    while (n < members * 2)
        n *= 2;
    return n;
}

} // namespace

// Mixes eight bytes at a time, then the rest padded with zeros. The length is part of the starting
// value, so inputs that differ just in trailing zero bytes still start from different states.
std::uint64_t hashBytes(const unsigned char *p, std::size_t n) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ n;
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    std::uint64_t w = 0;
    if (n != 0) // an empty string's units may be no pointer at all
        std::memcpy(&w, p, n);
    h = (h ^ w) * 0x94D049BB133111EBULL;
    return h ^ (h >> 31);
}

std::uint64_t hashUnits(const QChar *units, std::size_t count) {
    return hashBytes(reinterpret_cast<const unsigned char *>(units), count * sizeof(QChar));
}

JsonObject::JsonObject(std::initializer_list<JsonMember> members) : members_(members) {
    removeDuplicates();
}

JsonObject::JsonObject(std::vector<JsonMember> members) : members_(std::move(members)) {
    removeDuplicates();
}

// The index is left behind rather than copied, and the first lookup that needs it builds it.
// Assigning an object to itself keeps the index it has.
JsonObject &JsonObject::operator=(const JsonObject &other) {
    if (this != &other) {
        members_ = other.members_;
        index_.clear();
    }
    return *this;
}

// Open addressing with linear probing: a slot holds a member's position + 1, and 0 means free. At
// a used slot `occupied(earlier, i)` decides: true leaves member i out of the index, false probes
// on. When `stopped` returns true the result is false and the index is half filled, so the caller
// must discard it.
template <typename Occupied, typename Stopped>
bool JsonObject::fillIndex(std::vector<std::uint32_t> &index, Occupied &&occupied,
                           Stopped &&stopped) const {
    // Its slots are met in no order, so each is asked of memory a few keys ahead of its use.
    const std::size_t n = members_.size();
    index.assign(slotCount(n), 0);
    const std::size_t mask = index.size() - 1;
    constexpr std::size_t kAhead = 8;
    constexpr std::size_t kStopEvery = 4096;
    std::size_t firstSlots[kAhead];
    const auto startFor = [&](std::size_t i) {
        const QString &key = members_[i].key;
        const std::size_t slot = hashUnits(key.constData(), std::size_t(key.size())) & mask;
        prefetch(&index[slot]);
        firstSlots[i % kAhead] = slot;
    };
    for (std::size_t i = 0; i < n && i < kAhead; ++i)
        startFor(i);
    for (std::size_t i = 0; i < n; ++i) {
        // Asked at i = 4095, 8191 and so on, so a short fill never asks.
        if (i % kStopEvery == kStopEvery - 1 && stopped())
            return false;
        // Read before startFor(i + kAhead), which overwrites this same cell of the ring.
        std::size_t slot = firstSlots[i % kAhead];
        if (i + kAhead < n)
            startFor(i + kAhead);
        for (;; slot = (slot + 1) & mask) {
            const std::uint32_t at = index[slot];
            if (at == 0) {
                index[slot] = static_cast<std::uint32_t>(i + 1);
                break;
            }
            if (occupied(std::size_t(at - 1), i))
                break;
        }
    }
    return true;
}

// The first of equal keys keeps its place and takes the last one's value: a:1, b:2, a:3 becomes
// a:3, b:2. `dropped` stays empty until a duplicate is met, so distinct keys cost no second pass.
void JsonObject::removeDuplicates() {
    const std::size_t n = members_.size();
    std::vector<bool> dropped;
    if (n < kIndexFrom) {
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (!(dropped.size() > j && dropped[j]) &&
                    sameText(members_[j].key, members_[i].key)) {
                    members_[j].value = std::move(members_[i].value);
                    dropped.resize(n);
                    dropped[i] = true;
                    break;
                }
    } else {
        // The index is built here, once, and finds the duplicates on the way.
        fillIndex(
            index_,
            [&](std::size_t earlier, std::size_t i) {
                // Different keys can meet in one slot, so the text decides.
                if (!sameText(members_[earlier].key, members_[i].key))
                    return false;
                members_[earlier].value = std::move(members_[i].value);
                dropped.resize(n);
                dropped[i] = true;
                return true;
            },
            [] { return false; });
    }
    if (dropped.empty())
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!dropped[i]) {
            // Skips moving a member onto itself.
            if (kept != i)
                members_[kept] = std::move(members_[i]);
            ++kept;
        }
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(kept), members_.end());
    index_.clear(); // positions moved
}

// Compares no keys, so they must be distinct already.
void JsonObject::buildIndex() const {
    fillIndex(
        index_, [](std::size_t, std::size_t) { return false; }, [] { return false; });
}

// Fills an index of its own and leaves index_ alone. The result has no slots when the object is
// small or `stop` was set during the fill.
JsonObject::LookupIndex JsonObject::makeLookups(const std::atomic<bool> &stop) const {
    LookupIndex made;
    if (members_.size() < kIndexFrom)
        return made;
    if (fillIndex(
            made.slots_, [](std::size_t, std::size_t) { return false; },
            [&stop] { return stop.load(std::memory_order_relaxed); }))
        made.members_ = members_.size();
    else
        made.slots_.clear();
    return made;
}

// An index that a lookup has built in the meantime is kept, and the one handed in is ignored.
void JsonObject::adoptLookups(LookupIndex &&index) const {
    // Made for these members, as nothing changes the object while it is made; a size of its own
    // tells an index that was given up.
    if (index_.empty() && !index.slots_.empty() && index.members_ == members_.size())
        index_ = std::move(index.slots_);
}

// For a member just appended under a new key; index_ must be built and have a free slot, or the
// probe would not end.
void JsonObject::indexMember(std::size_t position) const {
    const std::size_t mask = index_.size() - 1;
    const QString &key = members_[position].key;
    std::size_t slot = hashUnits(key.constData(), std::size_t(key.size())) & mask;
    while (index_[slot] != 0)
        slot = (slot + 1) & mask;
    index_[slot] = static_cast<std::uint32_t>(position + 1);
}

// The member's position, or the member count when the key is absent, which find() turns into
// end(). Even on a const object this may fill index_.
std::size_t JsonObject::lookup(const QString &key) const {
    const std::size_t n = members_.size();
    if (n < kIndexFrom) {
        for (std::size_t i = 0; i < n; ++i)
            if (sameText(members_[i].key, key))
                return i;
        return n;
    }
    if (index_.empty())
        buildIndex();
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = hashUnits(key.constData(), std::size_t(key.size())) & mask;
    for (;; slot = (slot + 1) & mask) {
        const std::uint32_t at = index_[slot];
        // A key is stored in the first free slot of its probe, so reaching a free one proves it
        // absent.
        if (at == 0)
            return n;
        if (sameText(members_[at - 1].key, key))
            return at - 1;
    }
}

JsonObject::iterator JsonObject::find(const QString &key) {
    return begin() + static_cast<std::ptrdiff_t>(lookup(key));
}

JsonObject::const_iterator JsonObject::find(const QString &key) const {
    return begin() + static_cast<std::ptrdiff_t>(lookup(key));
}

JsonValue *JsonObject::value(const QString &key) {
    const std::size_t at = lookup(key);
    return at < members_.size() ? &members_[at].value : nullptr;
}

const JsonValue *JsonObject::value(const QString &key) const {
    const std::size_t at = lookup(key);
    return at < members_.size() ? &members_[at].value : nullptr;
}

// An existing key keeps its place and just its value changes; a new one goes to the end. The
// reference holds until members are next moved.
JsonValue &JsonObject::insert_or_assign(const QString &key, JsonValue value) {
    const std::size_t at = lookup(key);
    if (at < members_.size()) {
        members_[at].value = std::move(value);
        return members_[at].value;
    }
    if (members_.size() == members_.capacity())
        members_.reserve(grownCapacity(members_.size()));
    members_.push_back(JsonMember{key, std::move(value)});
    if (!index_.empty()) {
        // Keeps the index at most three quarters full: with 256 slots, 192 members fit, and the
        // 193rd (772 > 768) empties it.
        if (members_.size() * 4 > index_.size() * 3)
            index_.clear(); // rebuilt at twice the size at the next lookup
        else
            indexMember(members_.size() - 1);
    }
    return members_.back().value;
}

// An absent key is added with a null value, so reading through this can grow the object.
JsonValue &JsonObject::operator[](const QString &key) {
    if (JsonValue *v = value(key))
        return *v;
    return insert_or_assign(key, JsonValue());
}

JsonObject::iterator JsonObject::erase(const_iterator it) {
    index_.clear(); // the members after it move
    return members_.erase(it);
}

// Later members each move down one place, so the order is kept. False when the key is absent, with
// nothing changed.
bool JsonObject::erase(const QString &key) {
    const std::size_t at = lookup(key);
    if (at == members_.size())
        return false;
    erase(members_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

} // namespace jsonq
