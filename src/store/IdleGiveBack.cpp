#include "store/IdleGiveBack.h"

#include "store/DocumentMemory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace tagstore {

void giveBackWhenIdle() noexcept {
    // Long enough that a user working through a list keeps the memory at hand between clicks.
    constexpr int kIdleMs = 2000;
    static QPointer<QTimer> idle;
    try {
        if (!idle) {
            if (!QCoreApplication::instance())
                return;
            idle = new QTimer(QCoreApplication::instance());
            idle->setSingleShot(true);
            QObject::connect(idle, &QTimer::timeout, [] { giveBackFreedMemory(); });
        }
        idle->start(kIdleMs);
    } catch (...) {
        // Out of memory: the memory stays kept, as it would without this.
    }
}

} // namespace tagstore
