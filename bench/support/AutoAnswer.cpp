#include "AutoAnswer.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>

AutoAnswer::AutoAnswer() {
    qApp->installEventFilter(this);
}

AutoAnswer::~AutoAnswer() {
    qApp->removeEventFilter(this);
}

bool AutoAnswer::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show)
        if (auto *box = qobject_cast<QMessageBox *>(watched))
            QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
    return false;
}
