#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tagstore {

// What a list shows while the user types into its filter: the entries that hold the typed text as a
// plain substring, compared case-insensitively (Unicode case folding), in their stored order. An
// empty text shows every entry.

bool entryShown(const QString &entry, const QString &text);

// The rows of `entries` shown under `text`, ascending.
QList<int> shownRows(const QStringList &entries, const QString &text);

// The rows among `rows` (ascending rows of `entries`) whose entries are shown under `text`. When
// `rows` are those shown under an earlier text that `text` narrows, this gives shownRows(entries,
// text) while looking only at the entries already shown.
QList<int> shownRowsAmong(const QStringList &entries, const QList<int> &rows, const QString &text);

// One slice of either, for lists looked through in parts at once: the shown rows among
// rows[from, to), or among the rows from, ..., to - 1 of `entries` when `rows` is null. The slices'
// results in order make up the whole.
QList<int> shownRowsInSlice(const QStringList &entries, const QList<int> *rows, int from, int to,
                            const QString &text);

// Whether what `text` shows lies within what `earlier` showed, so that narrowing the earlier rows
// is enough: every entry holding `text` holds `earlier` too.
bool narrows(const QString &text, const QString &earlier);

} // namespace tagstore
