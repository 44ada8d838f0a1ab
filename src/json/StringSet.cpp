/*
 * Keeps distinct strings in insertion order and finds them through a separate table of slots.
 * Insertion and membership tests share one linear probe. It ends because at least half the slots
 * stay empty, and its mask needs a power-of-two table.
 */
#include "json/StringSet.h"

#include "json/JsonValue.h"

namespace jsonq {

StringSet::StringSet(std::size_t expected) {
    std::size_t n = 16;
    while (n < expected * 2)
        n *= 2;
    slots_.assign(n, 0);
    strings_.reserve(expected);
}

std::size_t StringSet::slotOf(QStringView s) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hashUnits(s.data(), std::size_t(s.size())) & mask;
    for (;; slot = (slot + 1) & mask) {
        const std::uint32_t at = slots_[slot];
        if (at == 0)
            return slot;
        const QString &held = strings_[at - 1];
        if (sameText(held, s))
            return slot;
    }
}

bool StringSet::insert(const QString &s) {
    // Growing reassigns the slots, so it comes before the probe: with 16 slots, the ninth string
    // makes 18 > 16 and the table becomes 32.
    if ((strings_.size() + 1) * 2 > slots_.size())
        grow();
    const std::size_t slot = slotOf(s);
    if (slots_[slot] != 0)
        return false;
    strings_.push_back(s);
    slots_[slot] = static_cast<std::uint32_t>(strings_.size());
    return true;
}

bool StringSet::contains(QStringView s) const {
    return slots_[slotOf(s)] != 0;
}

void StringSet::grow() {
    slots_.assign(slots_.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < strings_.size(); ++i) {
        const QString &s = strings_[i];
        std::size_t slot = hashUnits(s.constData(), std::size_t(s.size())) & mask;
        // The held strings already differ, so the first empty slot is taken without comparing.
        while (slots_[slot] != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

} // namespace jsonq
