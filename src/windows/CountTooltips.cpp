#include "windows/CountTooltips.h"

#include "windows/SlotGuard.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>

CountTooltips::CountTooltips(QAbstractItemView *view, std::function<void()> fill)
    : QObject(view), view_(view), fill_(std::move(fill)) {
    view->viewport()->installEventFilter(this);
}

void CountTooltips::ensure() {
    if (fresh_)
        return;
    fresh_ = true;
    fill_();
}

bool CountTooltips::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        // An entry without its tooltip was made since the count (a filter refills the list).
        const QModelIndex at = view_->indexAt(static_cast<QHelpEvent *>(event)->pos());
        if (at.isValid() && !at.data(Qt::ToolTipRole).isValid())
            fresh_ = false;
        SlotGuard::run(view_, [this] { ensure(); }); // then the view shows the entry's tooltip
    }
    return QObject::eventFilter(watched, event);
}
