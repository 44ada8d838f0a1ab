#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace jsonq {

// A set of strings for the rules that keep names once: one block of slots, no allocation per name.
class StringSet {
public:
    explicit StringSet(std::size_t expected = 0);

    // True when `s` was not in the set yet.
    bool insert(const QString &s);
    bool contains(QStringView s) const;

private:
    std::size_t slotOf(QStringView s) const; // where it is, or the empty slot it would take
    void grow();

    std::vector<QString> strings_;
    std::vector<std::uint32_t> slots_; // position + 1 in strings_, 0 for an empty slot
};

} // namespace jsonq
