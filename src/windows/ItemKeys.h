#pragma once

#include <QObject>
#include <functional>

class QAbstractItemView;
class QModelIndex;

// Keyboard use of a list or a table beyond the toolkit's own.
class ItemKeys : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QModelIndex &current)>;

    // Return and Enter on `view` run `onReturn` with the view's current index (invalid when there
    // is none) and go no further, so they never reach the window's default button. A key press
    // that makes another index current runs `onMove` with it. Either may be empty.
    static void watch(QAbstractItemView *view, Handler onReturn, Handler onMove);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ItemKeys(QAbstractItemView *view, Handler onReturn, Handler onMove);
    void currentChanged(const QModelIndex &current);

    QAbstractItemView *view_;
    Handler onReturn_;
    Handler onMove_;
    // Set from a key's press on the view until its release or a mouse press: a change of the
    // current index meanwhile is the key's.
    bool keyDown_ = false;
};
