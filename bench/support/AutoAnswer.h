#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

// Answers every message box the moment its own event loop starts, so a benchmark can press the
// buttons that end in a notice and time the work, not a person.
class AutoAnswer : public QObject {
public:
    AutoAnswer();
    ~AutoAnswer() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Shown {
        QPointer<QMessageBox> box;
        int outer; // the loop level it was shown at; its own loop is deeper
    };
    // Answers again every box still open within its own loop: an answer that left the box hidden
    // but its loop running (seen once in a long while) would otherwise wait for ever.
    void answerLeftovers();

    QList<Shown> shown_;
    QTimer leftovers_;
};
