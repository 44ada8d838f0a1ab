#pragma once

#include <QObject>
#include <functional>

class QAbstractItemView;

// The "N 个文件" tooltips of a tag list, filled when the first of them is asked for after a fill
// of the list rather than by the fill itself: counting the files of every tag is one pass over
// `file`, which at a million files would cost the list's fill more than the fill itself.
class CountTooltips : public QObject {
public:
    // `fill` counts and gives the view's entries their tooltips; it runs once per stale(), and
    // again when an entry asked for has none (made since, as a filter refills a list).
    CountTooltips(QAbstractItemView *view, std::function<void()> fill);

    // The entries changed: their tooltips are to be counted again when next asked for.
    void stale() { fresh_ = false; }
    // Counts now, unless that was done since the last stale().
    void ensure();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *view_;
    std::function<void()> fill_;
    bool fresh_ = false;
};
