#include "windows/ListFilter.h"

#include "rules/EntryFilter.h"
#include "store/BackgroundJob.h"
#include "windows/SlotGuard.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QSignalBlocker>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Text a key types into the list, as opposed to a key that moves, selects or commands: printable
// characters with at most Shift (or AltGr, which arrives as Ctrl+Alt on Windows).
bool typesText(const QKeyEvent *key) {
    const QString text = key->text();
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isPrint())
            return false;
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return held == Qt::NoModifier || held == (Qt::ControlModifier | Qt::AltModifier);
}

// Comparing folds every character of every entry looked at: a million names take 100 ms on one
// core. A long list is looked through in slices at once, the window's thread taking the first.
constexpr int kSliceFrom = 20000;
constexpr int kMostSlices = 8;
// Entries looked at first, to tell whether the list changes.
constexpr int kLookedAtFirst = 64;

// A million entries take a quarter of a second to be made: more than this many are added a slice
// at a time, which is still hundreds of screens of entries and a hundredth of a second.
constexpr int kFillSlice = 25000;

// `meanwhile` runs on this thread while the other slices are looked through.
QList<int> findRows(const QStringList &entries, const QList<int> *among, const QString &text,
                    const std::function<void()> &meanwhile) {
    const int count = static_cast<int>(among ? among->size() : entries.size());
    const int slices =
        count < kSliceFrom ? 1 : std::clamp(QThread::idealThreadCount(), 1, kMostSlices);
    const auto bound = [&](int slice) {
        return static_cast<int>(static_cast<qint64>(count) * slice / slices);
    };
    std::vector<std::unique_ptr<tagstore::BackgroundJob<QList<int>>>> others;
    for (int slice = 1; slice < slices; ++slice)
        others.push_back(std::make_unique<tagstore::BackgroundJob<QList<int>>>(
            [&entries, among, text, from = bound(slice), to = bound(slice + 1)] {
                return tagstore::shownRowsInSlice(entries, among, from, to, text);
            }));
    meanwhile();
    QList<int> rows = tagstore::shownRowsInSlice(entries, among, 0, bound(1), text);
    for (auto &job : others)
        rows.append(job->take());
    return rows;
}

// QAbstractScrollArea leaves its viewport margins to its subclasses; the list is the form's own
// QListWidget, so they are reached through a pointer to the member, which C++ allows a subclass to
// take.
class ViewportMargins : public QAbstractScrollArea {
public:
    static void set(QAbstractScrollArea *area, const QMargins &margins) {
        const auto setter = static_cast<void (QAbstractScrollArea::*)(const QMargins &)>(
            &ViewportMargins::setViewportMargins);
        (area->*setter)(margins);
    }
};

} // namespace

ListFilter::ListFilter(QListWidget *list, QWidget *window)
    : QObject(window), list_(list), window_(window), edit_(new QLineEdit(list)) {
    edit_->setObjectName(QStringLiteral("filterEdit"));
    edit_->setPlaceholderText(QStringLiteral("筛选…"));
    edit_->hide();
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString &text) {
        SlotGuard::run(window_, [&] { showEntriesFor(text); });
    });
    edit_->installEventFilter(this);
    list_->installEventFilter(this);
    // The viewport, not the list: it is resized once the list has laid out its scroll bars.
    list_->viewport()->installEventFilter(this);
    fillTimer_.setSingleShot(true);
    fillTimer_.setInterval(0);
    connect(&fillTimer_, &QTimer::timeout, this,
            [this] { SlotGuard::run(window_, [this] { fillMore(); }); });

    auto *find = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), window);
    connect(find, &QShortcut::activated, this, [this] {
        SlotGuard::run(window_, [this] {
            open(QString());
            edit_->selectAll();
        });
    });
}

void ListFilter::setEntries(const QStringList &entries) {
    // The list was filled anew by the window: what a refill had left to add is not its own.
    stopFilling();
    entries_ = entries;
    shownText_.clear();
    shownRows_.clear();
    allShown_ = true;
}

bool ListFilter::isOpen() const {
    return !edit_->isHidden();
}

void ListFilter::open(const QString &typed) {
    if (!isOpen()) {
        // The viewport ends above the filter, so that no entry is ever under it: the last can be
        // scrolled into sight and clicked like the others.
        ViewportMargins::set(list_, QMargins(0, 0, 0, edit_->sizeHint().height()));
        place();
        edit_->show();
        edit_->raise();
    }
    edit_->setFocus(Qt::ShortcutFocusReason);
    if (!typed.isEmpty()) {
        edit_->end(false);
        edit_->insert(typed);
    }
}

void ListFilter::close() {
    const bool wasOpen = isOpen();
    hideEdit();
    showEntriesFor(QString());
    if (wasOpen)
        list_->setFocus(Qt::OtherFocusReason);
}

void ListFilter::reset() {
    const bool wasOpen = isOpen();
    hideEdit();
    setEntries(QStringList());
    if (wasOpen)
        list_->setFocus(Qt::OtherFocusReason);
}

void ListFilter::hideEdit() {
    const QSignalBlocker quiet(edit_);
    edit_->clear();
    edit_->hide();
    ViewportMargins::set(list_, QMargins());
}

void ListFilter::showEntriesFor(const QString &text) {
    if (text == shownText_)
        return;
    const bool wasAll = allShown_;
    QList<int> rows;
    if (!text.isEmpty()) {
        // A text that extends the one shown can only take entries away: only those shown are
        // looked at again.
        const bool narrowing = !wasAll && tagstore::narrows(text, shownText_);
        // When an entry shown goes, the list is refilled for sure, and the first few shown tell
        // that at once: it is emptied (a tenth of a second for a million entries) while the
        // others look.
        const int shown = static_cast<int>(wasAll ? entries_.size() : shownRows_.size());
        bool refill = false;
        for (int i = 0; i < std::min(shown, kLookedAtFirst) && !refill; ++i)
            refill = !tagstore::entryShown(entries_.at(wasAll ? i : shownRows_.at(i)), text);
        rows = findRows(entries_, narrowing ? &shownRows_ : nullptr, text, [&] {
            if (refill) {
                stopFilling();
                list_->clear();
            }
        });
    }
    allShown_ = text.isEmpty();
    const qsizetype everything = entries_.size();
    const bool same = wasAll      ? allShown_ || rows.size() == everything
                      : allShown_ ? shownRows_.size() == everything
                                  : rows == shownRows_;
    shownText_ = text;
    shownRows_ = std::move(rows);
    if (same)
        return;

    QStringList texts;
    if (allShown_) {
        texts = entries_;
    } else {
        texts.reserve(shownRows_.size());
        for (int row : shownRows_)
            texts.append(entries_.at(row));
    }
    fill(std::move(texts));
}

void ListFilter::fill(QStringList texts) {
    stopFilling();
    list_->clear();
    if (texts.size() <= kFillSlice) {
        list_->addItems(texts);
        return;
    }
    filling_ = std::move(texts);
    fillMore();
}

void ListFilter::fillMore() {
    // The list's rows are counted in int.
    const int count = std::min(kFillSlice, static_cast<int>(filling_.size()) - filled_);
    list_->addItems(filling_.mid(filled_, count));
    filled_ += count;
    if (filled_ < filling_.size())
        fillTimer_.start();
    else
        stopFilling();
}

void ListFilter::stopFilling() {
    fillTimer_.stop();
    filling_.clear();
    filled_ = 0;
}

void ListFilter::place() {
    const QRect area = list_->viewport()->geometry();
    edit_->setGeometry(area.left(), area.bottom() + 1, area.width(), edit_->sizeHint().height());
}

bool ListFilter::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::InputMethod && type != QEvent::Resize)
        return false;
    bool handled = false;
    SlotGuard::run(window_, [&] {
        if (watched == edit_) {
            handled = editKey(event);
        } else if (watched == list_) {
            handled = type != QEvent::Resize && listKey(event);
        } else if (type == QEvent::Resize && isOpen()) {
            place();
        }
    });
    return handled;
}

// A printable key, or a character an input method commits, opens the filter and goes into it.
// While the filter is open, Backspace in the list takes its last character away, and Escape closes
// it instead of the window.
bool ListFilter::listKey(QEvent *event) {
    if (event->type() == QEvent::InputMethod) {
        const QString committed = static_cast<QInputMethodEvent *>(event)->commitString();
        if (committed.isEmpty())
            return false;
        open(committed);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() == Qt::NoModifier && isOpen()) {
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            open(QString());
            edit_->end(false);
            edit_->backspace();
            return true;
        }
    }
    if (!typesText(key))
        return false;
    open(key->text());
    return true;
}

// Escape, Down and Return are the filter's own: the dialog would otherwise close on Escape and
// press its default button on Return.
bool ListFilter::editKey(QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Down:
        if (list_->count() > 0) {
            list_->setCurrentRow(0);
            list_->setFocus(Qt::TabFocusReason);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (list_->count() > 0)
            emit firstEntryChosen(list_->item(0));
        return true;
    default:
        return false;
    }
}
