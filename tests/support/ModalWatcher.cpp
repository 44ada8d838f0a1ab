/*
 * A 5 ms timer looks for the active modal widget and deals with at most one per tick. It fires
 * inside the nested event loop of a modal call, so poll() gets its turn while the test is blocked
 * there; answers and handlers must be queued before the action that opens the dialog.
 */
#include "ModalWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

ModalWatcher::ModalWatcher(QObject *parent) : QObject(parent) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalWatcher::poll);
    timer_.start();
}

ModalWatcher::~ModalWatcher() {
    timer_.stop();
}

void ModalWatcher::answer(QMessageBox::StandardButton button) {
    answers_.enqueue(button);
}

void ModalWatcher::handleNextDialog(std::function<void(QWidget *)> handler) {
    dialogHandlers_.enqueue(std::move(handler));
}

QStringList ModalWatcher::texts() const {
    QStringList out;
    for (const Box &b : boxes_)
        out << b.text;
    return out;
}

void ModalWatcher::poll() {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        Box seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.informativeText = box->informativeText();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.format = box->textFormat();
        seen.parent = box->parentWidget();
        boxes_.append(seen);
        QAbstractButton *button = nullptr;
        if (!answers_.isEmpty())
            button = box->button(answers_.dequeue());
        // A queued answer the box does not offer is used up all the same: with Yes queued and only
        // Ok shown, Yes is dropped and Ok is clicked.
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button)
            button->click();
        else
            box->done(0);
        return;
    }
    if (!dialogHandlers_.isEmpty()) {
        // The handler has to close the dialog; one left open meets the next handler on a later
        // tick, or is rejected and counted as unhandled.
        dialogHandlers_.dequeue()(modal);
        return;
    }
    ++unhandledDialogs_;
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}
