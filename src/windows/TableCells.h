#pragma once

#include <QStringList>

class QTableWidget;
class QTableWidgetItem;

// Every cell the program fills is a new item centred both ways.
class TableCells {
public:
    static QTableWidgetItem *centred(const QString &text);
    // Puts texts[i] into row i of `column`, from the top; rows and other cells are left alone.
    static void fillColumn(QTableWidget *table, int column, const QStringList &texts);
    // Shows columns[i] in column i from the top in `rows` rows, every other cell empty, as clearing
    // the cells and filling each column would. The cells already there are given the new texts,
    // so a table of 100 000 rows is rebuilt without making and deleting 100 000 items.
    static void showColumns(QTableWidget *table, const QList<QStringList> &columns, int rows);
    // Sets the row count to the number of texts and fills column 0 with them.
    static void showList(QTableWidget *table, const QStringList &texts);
    // The texts of one column from the top; an empty cell reads as "".
    static QStringList columnTexts(const QTableWidget *table, int column = 0);
};
