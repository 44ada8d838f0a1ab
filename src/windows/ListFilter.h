#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

// Search as you type over a list: a line edit "filterEdit" laid over the bottom of the list's
// viewport, shown only while the user filters (the viewport ends above it meanwhile, so it hides no
// entry), and the list showing only the entries that hold its text. It opens when the list has the
// focus and a printable character is typed (the character goes into it) or on Ctrl+F anywhere in
// the window. Filtering changes nothing but what the list shows.
//
// The list is refilled with the shown entries rather than having rows hidden: a hidden row costs
// the view more than an entry made anew (see bench_windows, "filter, one key"). A refill of more
// entries than a screen ever needs gives the list its first slice at once and the rest a slice
// at a time as the event loop turns, so that a key is answered once the first screen is painted.
class ListFilter : public QObject {
    Q_OBJECT
public:
    // `window` is where Ctrl+F opens the filter; the line edit is a child of `list`.
    ListFilter(QListWidget *list, QWidget *window);

    // The entries the list has just been filled with, in order: what it shows again once the
    // filter is cleared. The list shares them, so keeping them costs no copy.
    void setEntries(const QStringList &entries);

    // Clears and hides the filter and gives the focus to the list. Escape does this; the list
    // shows every entry again.
    void close();
    // The same for a list about to be refilled: what it shows is left to the caller.
    void reset();

    bool isOpen() const;
    QLineEdit *edit() const { return edit_; }

signals:
    // Return in the filter: the first shown entry, to be acted on as Return on it is.
    void firstEntryChosen(QListWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open(const QString &typed);
    // Shows the entries that hold `text` (every entry for an empty one), refilling the list only
    // when they differ from those shown.
    void showEntriesFor(const QString &text);
    // Refills the list with `texts`, the first slice at once.
    void fill(QStringList texts);
    void fillMore();
    void stopFilling();
    void place();
    void hideEdit();
    bool listKey(QEvent *event);
    bool editKey(QEvent *event);

    QListWidget *list_;
    QWidget *window_;
    QLineEdit *edit_;
    QStringList entries_;
    // The text the list shows the entries for, and their rows in `entries_` (all of them while
    // `allShown_`, without the 4 MB of a million row numbers).
    QString shownText_;
    QList<int> shownRows_;
    bool allShown_ = true;
    // The texts of a refill still being added, and how many of them the list has.
    QStringList filling_;
    int filled_ = 0;
    QTimer fillTimer_;
};
