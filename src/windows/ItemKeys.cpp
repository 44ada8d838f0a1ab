/*
 * Tells changes of the current index made by a key from those made by the mouse or by code. The
 * event filter sees a key press before the view does and raises a flag; when the view then moves
 * its current index, the selection model's signal finds the flag up and the move handler runs.
 * Return and Enter are taken out before that point if they have a handler.
 */
#include "windows/ItemKeys.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>

void ItemKeys::watch(QAbstractItemView *view, Handler onReturn, Handler onMove) {
    new ItemKeys(view, std::move(onReturn), std::move(onMove)); // owned by the view
}

ItemKeys::ItemKeys(QAbstractItemView *view, Handler onReturn, Handler onMove)
    : QObject(view), view_(view), onReturn_(std::move(onReturn)), onMove_(std::move(onMove)) {
    // Key and focus events are sent to the view, mouse presses to its viewport, so the filter sits
    // on both.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    // The view keeps its selection model; a model set later is not watched.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { currentChanged(current); });
}

bool ItemKeys::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (watched != view_)
            break;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (onReturn_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            event->accept();
            onReturn_(view_->currentIndex());
            return true;
        }
        // Without a Return handler, Return and Enter also end up here and go on to the view like
        // other keys.
        keyDown_ = true;
        break;
    }
    case QEvent::KeyRelease:
    // Once the focus has gone, the key's release goes to another widget, so the flag would
    // otherwise stay up.
    case QEvent::FocusOut:
        if (watched == view_)
            keyDown_ = false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        keyDown_ = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ItemKeys::currentChanged(const QModelIndex &current) {
    if (!keyDown_ || !onMove_ || !current.isValid())
        return;
    onMove_(current);
}
