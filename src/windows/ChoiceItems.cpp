/*
 * Turns choices into list entries and back. Two data roles carry the tag and its excluded flag, so
 * choices() gives back what show() was given, in row order, whatever the entries display.
 */
#include "windows/ChoiceItems.h"

#include <QFont>
#include <QListWidget>

tagstore::TagChoice ChoiceItems::choiceOf(const QListWidgetItem *item) {
    const QVariant tag = item->data(kTagRole);
    // An entry without the tag role gives its text as the tag; without the excluded role the
    // invalid variant reads as false, so it counts as selected.
    return {tag.isValid() ? tag.toString() : item->text(), item->data(kExcludedRole).toBool()};
}

QList<tagstore::TagChoice> ChoiceItems::choices(const QListWidget *list) {
    QList<tagstore::TagChoice> out;
    out.reserve(list->count());
    for (int row = 0; row < list->count(); ++row)
        out.append(choiceOf(list->item(row)));
    return out;
}

void ChoiceItems::show(QListWidget *list, const QList<tagstore::TagChoice> &choices) {
    list->clear();
    for (const tagstore::TagChoice &choice : choices) {
        // An excluded "a" is displayed as "−a" while its tag role still holds "a".
        auto *item =
            new QListWidgetItem(choice.excluded ? QString(QChar(0x2212)) + choice.tag : choice.tag);
        item->setData(kTagRole, choice.tag);
        item->setData(kExcludedRole, choice.excluded);
        if (choice.excluded) {
            QFont font; // only the strike-out: the rest comes from the skin, as for any entry
            font.setStrikeOut(true);
            item->setFont(font);
        }
        list->addItem(item);
    }
}
