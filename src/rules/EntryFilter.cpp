#include "rules/EntryFilter.h"

#include "json/JsonValue.h"

namespace tagstore {

namespace {
// Each entry's characters lie in a block of their own: asking for those a few entries ahead keeps
// the comparison from waiting on memory at every entry.
constexpr int kAhead = 8;
} // namespace

bool entryShown(const QString &entry, const QString &text) {
    return entry.contains(text, Qt::CaseInsensitive);
}

QList<int> shownRowsInSlice(const QStringList &entries, const QList<int> *rows, int from, int to,
                            const QString &text) {
    const auto rowAt = [rows](int i) { return rows ? rows->at(i) : i; };
    QList<int> out;
    if (text.isEmpty()) {
        out.reserve(to - from);
        for (int i = from; i < to; ++i)
            out.append(rowAt(i));
        return out;
    }
    for (int i = from; i < to; ++i) {
        if (i + kAhead < to)
            jsonq::prefetch(entries.at(rowAt(i + kAhead)).constData());
        const int row = rowAt(i);
        if (entryShown(entries.at(row), text))
            out.append(row);
    }
    return out;
}

QList<int> shownRows(const QStringList &entries, const QString &text) {
    return shownRowsInSlice(entries, nullptr, 0, static_cast<int>(entries.size()), text);
}

QList<int> shownRowsAmong(const QStringList &entries, const QList<int> &rows, const QString &text) {
    return shownRowsInSlice(entries, &rows, 0, static_cast<int>(rows.size()), text);
}

bool narrows(const QString &text, const QString &earlier) {
    // Case folding maps one character to one, so containment carries over: an entry that holds
    // `text` holds every part of it, `earlier` among them. Half a surrogate pair at an end of
    // `earlier` could be folded differently inside a pair, so such a text starts over.
    if (earlier.isEmpty())
        return true;
    if (earlier.front().isLowSurrogate() || earlier.back().isHighSurrogate())
        return false;
    return text.contains(earlier, Qt::CaseInsensitive);
}

} // namespace tagstore
