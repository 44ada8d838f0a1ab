#pragma once

#include "rules/TagSearch.h"

#include <QList>
#include <Qt>

class QListWidget;
class QListWidgetItem;

// The search window's selected list as entries: a selected tag shows as itself, an excluded one
// with a leading "−" and struck through, in the skin's own text colour. The tag is kept in the
// entry's data, never read back from the shown text.
class ChoiceItems {
public:
    static constexpr int kTagRole = Qt::UserRole;
    static constexpr int kExcludedRole = Qt::UserRole + 1;

    static tagstore::TagChoice choiceOf(const QListWidgetItem *item);
    static QList<tagstore::TagChoice> choices(const QListWidget *list);
    // Empties the list and fills it with the entries in order.
    static void show(QListWidget *list, const QList<tagstore::TagChoice> &choices);
};
