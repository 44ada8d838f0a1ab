#pragma once

#include <QListWidget>
#include <QStringList>
#include <QTableWidget>

// Input as a user gives it, on shown windows.
namespace gui {

// Types any text, Chinese included (QTest::keyClicks handles only Latin-1 in Qt 5).
void typeText(QWidget *widget, const QString &text);

void clickCell(QTableWidget *table, int row, int column);
void doubleClickCell(QTableWidget *table, int row, int column);
void clickItem(QListWidget *list, int row);
void doubleClickItem(QListWidget *list, int row);

// The texts of one table column from the top; an empty cell reads as "".
QStringList columnTexts(const QTableWidget *table, int column = 0);
QStringList itemTexts(const QListWidget *list);

} // namespace gui
