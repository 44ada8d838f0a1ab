#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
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

// Opens the context menu of `widget` at `pos` (in its own coordinates) as a right-click does and
// returns the object names of the actions it shows; when `choose` names one of them, that one is
// triggered, else the menu is closed.
QStringList contextMenu(QWidget *widget, const QPoint &pos, const QString &choose = QString());
// Hovers over the entry in `row` of `view` until its tooltip is asked for, as the pointer resting
// there does, and returns that tooltip.
QString tooltipOf(QAbstractItemView *view, int row, int column = 0);

// The centre of a cell or an entry, in the coordinates of its view's viewport.
QPoint cellCentre(QTableWidget *table, int row, int column);
QPoint itemCentre(QListWidget *list, int row);

// The texts of one table column from the top; an empty cell reads as "".
QStringList columnTexts(const QTableWidget *table, int column = 0);
QStringList itemTexts(const QListWidget *list);

} // namespace gui
