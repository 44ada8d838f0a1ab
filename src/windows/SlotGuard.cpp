#include "windows/SlotGuard.h"

#include "store/StoreError.h"
#include "windows/Notice.h"

#include "store/DocumentMemory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <new>

namespace {

QString describe(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("内存不足");
    } catch (const StoreError &e) {
        return e.reason();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace

void SlotGuard::notify(QWidget *parent, std::exception_ptr failure) noexcept {
    try {
        Notice::show(parent, QStringLiteral("操作失败：%1").arg(describe(failure)));
    } catch (...) {
        // Not even the notice could be shown; the window stays as the failure left it.
    }
}

void SlotGuard::operationDone() noexcept {
    // Long enough that a user working through a list keeps the memory at hand between clicks.
    constexpr int kIdleMs = 2000;
    static QPointer<QTimer> idle;
    try {
        if (!idle) {
            if (!QCoreApplication::instance())
                return;
            idle = new QTimer(QCoreApplication::instance());
            idle->setSingleShot(true);
            QObject::connect(idle, &QTimer::timeout, [] { tagstore::giveBackFreedMemory(); });
        }
        idle->start(kIdleMs);
    } catch (...) {
        // Out of memory: the memory stays kept, as it would without this.
    }
}
