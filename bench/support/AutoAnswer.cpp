#include "AutoAnswer.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

// Accepts the box from within its own event loop, which is deeper than `outer`. An answer taken
// while the box is still being shown (something may process events then) would leave the loop it
// starts next waiting for ever.
void acceptWithinItsLoop(QPointer<QMessageBox> box, int outer) {
    QTimer::singleShot(0, box, [box, outer] {
        if (!box)
            return;
        if (QThread::currentThread()->loopLevel() > outer)
            box->accept();
        else
            acceptWithinItsLoop(box, outer);
    });
}

} // namespace

AutoAnswer::AutoAnswer() {
    qApp->installEventFilter(this);
    // Now and then the answer above is taken in a loop that is not the box's own, and the box
    // would wait for ever: whatever box is still up after a while is answered from its loop.
    auto *stray = new QTimer(this);
    stray->setInterval(50);
    connect(stray, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            if (box->isVisible())
                box->accept();
    });
    stray->start();
}

AutoAnswer::~AutoAnswer() {
    qApp->removeEventFilter(this);
}

bool AutoAnswer::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show)
        if (auto *box = qobject_cast<QMessageBox *>(watched))
            acceptWithinItsLoop(box, QThread::currentThread()->loopLevel());
    return false;
}
