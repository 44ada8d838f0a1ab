#include "windows/CountTooltips.h"

#include "rules/TagCounts.h"
#include "store/StoreError.h"
#include "windows/SlotGuard.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>

CountTooltips::CountTooltips(QAbstractItemView *view, Count count)
    : QObject(view), view_(view), count_(std::move(count)) {
    view->viewport()->installEventFilter(this);
}

void CountTooltips::ensure() {
    if (!fresh_) {
        fresh_ = true;
        try {
            std::optional<QHash<QString, int>> counts = count_();
            counted_ = counts.has_value();
            counts_ = counts ? std::move(*counts) : QHash<QString, int>();
        } catch (const StoreError &) {
            // The last count stands; without one the tags go without tooltips.
        }
    }
    show();
}

void CountTooltips::show() {
    if (!counted_)
        return;
    QAbstractItemModel *model = view_->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex at = model->index(row, 0);
        if (at.data(Qt::DisplayRole).isValid())
            model->setData(at, tagstore::fileCountText(counts_.value(at.data().toString())),
                           Qt::ToolTipRole);
    }
}

bool CountTooltips::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        // An entry without its tooltip was made since the count (a filter refills the list): it
        // takes it from that count, as a refill changes no data.
        SlotGuard::run(view_, [this] { ensure(); }); // then the view shows the entry's tooltip
    }
    return QObject::eventFilter(watched, event);
}
