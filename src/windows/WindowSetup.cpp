/*
 * Fits a newly built window to its screen and keeps its tables from holding on to the Tab key. A
 * window that is too large once its frame is counted gets shrunk and centred; one that fits is
 * left untouched. Both steps work on what already exists, so they need the form's size and its
 * child tables to be in place first.
 */
#include "windows/WindowSetup.h"

#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QWidget>

namespace {

// The frame the window manager adds is known only once the window is shown; until then the
// style's own title bar and frame stand for it.
QMargins frameOf(const QWidget *window) {
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    if (outer != inner)
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QStyle *style = window->style();
    const int side = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QMargins(side, side + title, side, side);
}

} // namespace

void WindowSetup::prepare(QWidget *window) {
    fitToScreen(window);
    tabLeavesTables(window);
}

void WindowSetup::fitToScreen(QWidget *window) {
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    // The space left for the contents once the frame is taken off: an area of 1366 x 728 with a
    // side of 4 and a title of 30 leaves 1358 x 690.
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    const QSize size = window->size();
    if (size.width() <= room.width() && size.height() <= room.height())
        return;
    // The minimum size is applied last and so wins over the room: with 690 of room, a minimum
    // height of 720 stays 720. The centring below therefore reads the size back from the window.
    window->resize(size.boundedTo(room).expandedTo(window->minimumSize()));
    // A top-level window's position is that of its frame.
    QRect framed(QPoint(0, 0), window->size() + QSize(frame.left() + frame.right(),
                                                      frame.top() + frame.bottom()));
    framed.moveCenter(area.center());
    window->move(framed.topLeft());
}

void WindowSetup::tabLeavesTables(QWidget *window) {
    for (QTableView *table : window->findChildren<QTableView *>())
        table->setTabKeyNavigation(false);
}
