#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>
#include <functional>

// Answers the modal boxes a test provokes, from a timer, and records what each one said. Every box
// that appears is answered (with the next queued button, or with its first button when nothing is
// queued), so a forgotten box can never hang a test. Other modal dialogs (the folder chooser) go to
// the next queued handler.
class ModalWatcher : public QObject {
    Q_OBJECT
public:
    struct Box {
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        Qt::TextFormat format = Qt::AutoText;
        QWidget *parent = nullptr;
    };

    explicit ModalWatcher(QObject *parent = nullptr);
    ~ModalWatcher() override;

    // The button that answers the next message box.
    void answer(QMessageBox::StandardButton button);
    // What to do with the next modal dialog that is no message box.
    void handleNextDialog(std::function<void(QWidget *)> handler);

    const QList<Box> &boxes() const { return boxes_; }
    int count() const { return boxes_.size(); }
    QStringList texts() const;
    const Box &last() const { return boxes_.last(); }
    void clear() { boxes_.clear(); }
    int unhandledDialogs() const { return unhandledDialogs_; }

private:
    void poll();

    QTimer timer_;
    QList<Box> boxes_;
    QQueue<QMessageBox::StandardButton> answers_;
    QQueue<std::function<void(QWidget *)>> dialogHandlers_;
    int unhandledDialogs_ = 0;
};
