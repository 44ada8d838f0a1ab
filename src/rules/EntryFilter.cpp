#include "rules/EntryFilter.h"

namespace tagstore {

bool entryShown(const QString &entry, const QString &text) {
    return entry.contains(text, Qt::CaseInsensitive);
}

QList<int> shownRows(const QStringList &entries, const QString &text) {
    QList<int> rows;
    if (text.isEmpty()) {
        rows.reserve(entries.size());
        for (int row = 0; row < entries.size(); ++row)
            rows.append(row);
        return rows;
    }
    for (int row = 0; row < entries.size(); ++row)
        if (entryShown(entries.at(row), text))
            rows.append(row);
    return rows;
}

QList<int> shownRowsAmong(const QStringList &entries, const QList<int> &rows, const QString &text) {
    if (text.isEmpty())
        return rows;
    QList<int> out;
    for (int row : rows)
        if (entryShown(entries.at(row), text))
            out.append(row);
    return out;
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
