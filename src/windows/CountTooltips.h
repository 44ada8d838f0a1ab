#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAbstractItemView;

// The "N 个文件" tooltips of a tag list, filled when the first of them is asked for after a fill
// of the list rather than by the fill itself: counting the files of every tag is one pass over
// `file`, which at a million files would cost the list's fill more than the fill itself.
class CountTooltips : public QObject {
public:
    // `count` gives the number of files of each tag, or nothing where the entries are no tags (it
    // may throw StoreError); it runs once per stale(). An entry made since (a filter refills a
    // list) takes its tooltip from that count.
    using Count = std::function<std::optional<QHash<QString, int>>()>;
    CountTooltips(QAbstractItemView *view, Count count);

    // The entries changed: their tooltips are to be counted again when next asked for.
    void stale() { fresh_ = false; }
    // Counts now, unless that was done since the last stale(), and gives every entry its tooltip.
    void ensure();
    // The last count; empty before the first.
    const QHash<QString, int> &counts() const { return counts_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The tooltips of the entries in the view's first column, from the last count.
    void show();

    QAbstractItemView *view_;
    Count count_;
    QHash<QString, int> counts_;
    bool counted_ = false; // a count has succeeded
    bool fresh_ = false;
};
