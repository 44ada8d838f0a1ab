/*
 * Drives widgets with the events a user's mouse and keyboard would cause, and reads back what they
 * show. The cell and item helpers scroll their target into view, then aim at its centre in
 * viewport coordinates, because a scroll area takes its mouse events on the viewport. Context
 * menus are answered from a timer, as the call that opens one may not return until it closes. A
 * button that cannot be clicked is reported as a failure at the caller's line.
 */
#include "GuiInput.h"

#include "windows/TableCells.h"

#include <QAbstractScrollArea>
#include <QHelpEvent>
#include <QMenu>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace gui {

// Scrolling comes first, since the rectangle depends on the scroll position.
QPoint cellCentre(QTableWidget *table, int row, int column) {
    const QModelIndex index = table->model()->index(row, column);
    table->scrollTo(index);
    return table->visualRect(index).center();
}

// The row must exist: item() gives null for one out of range.
QPoint itemCentre(QListWidget *list, int row) {
    QListWidgetItem *item = list->item(row);
    list->scrollToItem(item);
    return list->visualItemRect(item).center();
}

// Sends the event a resting mouse would, then takes the text from the model, not from the popup.
// Reading it after the event includes a tip that the view fills in only when asked.
QString tooltipOf(QAbstractItemView *view, int row, int column) {
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QToolTip::hideText();
    return index.data(Qt::ToolTipRole).toString();
}

// Returns the object names of the visible actions, disabled ones included and separators left out.
// `choose` is triggered only if enabled; when empty, the menu is just listed and closed.
QStringList contextMenu(QWidget *widget, const QPoint &pos, const QString &choose) {
    QStringList shown;
    // The menu runs its own event loop until it closes: it is answered from a timer meanwhile.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before anything else, so that an action running its own event loop cannot bring
        // this handler in again.
        poll.stop();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            shown << action->objectName();
            if (!choose.isEmpty() && action->objectName() == choose && action->isEnabled())
                chosen = action;
        }
        // The popup is gone before the action runs, as the action may open a dialog.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    poll.start();
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    QWidget *target = area ? area->viewport() : widget;
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    // With a menu that runs its own loop, this returns only after the timer has closed it and the
    // chosen action has run.
    QApplication::sendEvent(target, &event);
    // A widget that shows no menu leaves the timer waiting: give it a moment, then stop.
    QTest::qWait(20);
    poll.stop();
    return shown;
}

// A click on a hidden or disabled button might simply do nothing and let the test fail far from
// the cause, so it is refused here. qFail does not leave the calling test: the caller must act on
// false. A button both hidden and disabled is told as hidden.
bool click(QAbstractButton *button, const char *file, int line) {
    if (!button) {
        QTest::qFail("cannot click a button that does not exist", file, line);
        return false;
    }
    const char *state = !button->isVisible()   ? "hidden"
                        : !button->isEnabled() ? "disabled"
                                               : nullptr;
    if (state) {
        const QString message =
            QStringLiteral("cannot click %1 (\"%2\"): it is %3")
                .arg(button->objectName(), button->text(), QLatin1String(state));
        QTest::qFail(message.toUtf8().constData(), file, line);
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// The whole text travels in a single key press and release, so characters without a key of their
// own, such as Chinese ones, can be typed.
void typeText(QWidget *widget, const QString &text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

void clickCell(QTableWidget *table, int row, int column) {
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cellCentre(table, row, column));
}

void doubleClickCell(QTableWidget *table, int row, int column) {
    // Worked out once, so both clicks land on the same point even if the first one scrolls the
    // table.
    const QPoint at = cellCentre(table, row, column);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void clickItem(QListWidget *list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, itemCentre(list, row));
}

void doubleClickItem(QListWidget *list, int row) {
    const QPoint at = itemCentre(list, row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QStringList columnTexts(const QTableWidget *table, int column) {
    return TableCells::columnTexts(table, column);
}

// In row order, hidden rows included.
QStringList itemTexts(const QListWidget *list) {
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << list->item(row)->text();
    return out;
}

} // namespace gui
