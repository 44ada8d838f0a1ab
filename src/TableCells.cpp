/*
 * Puts centred text into table widgets and reads a column back as strings.
 */
#include "TableCells.h"

#include <QTableWidget>

QTableWidgetItem *TableCells::centred(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// The rows must exist beforehand, since setItem adds none; showList sets the count first.
void TableCells::fillColumn(QTableWidget *table, int column, const QStringList &texts) {
    for (int row = 0; row < texts.size(); ++row)
        table->setItem(row, column, centred(texts.at(row)));
}

void TableCells::showList(QTableWidget *table, const QStringList &texts) {
    table->setRowCount(static_cast<int>(texts.size()));
    fillColumn(table, 0, texts);
}

QStringList TableCells::columnTexts(const QTableWidget *table, int column) {
    QStringList out;
    out.reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, column);
        // A cell without an item gives an empty string, so each index in the result still equals
        // its row.
        out << (item ? item->text() : QString());
    }
    return out;
}
