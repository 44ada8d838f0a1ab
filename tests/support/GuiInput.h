#pragma once

#include <QAbstractButton>
#include <QListWidget>
#include <QStringList>
#include <QTableWidget>

// Input as a user gives it, on shown windows.
namespace gui {

// Clicks a button as a user does. A user cannot press a hidden or disabled button, so that fails
// the test (at the caller's line, naming the button) and nothing is clicked; returns whether it
// clicked.
bool click(QAbstractButton *button, const char *file = __builtin_FILE(),
           int line = __builtin_LINE());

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
