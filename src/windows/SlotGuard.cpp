#include "windows/SlotGuard.h"

#include "store/StoreError.h"
#include "windows/Notice.h"

#include <QString>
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
