#pragma once

#include "store/IdleGiveBack.h"

#include <exception>
#include <utility>

class QWidget;

// Runs a slot's body so that no exception ever reaches the event loop. A handler catches the
// store's failures itself where its window defines a notice for them; whatever it does not catch
// (out of memory, say) ends here and gets one generic notice that names what happened.
class SlotGuard {
public:
    template <typename Body> static void run(QWidget *parent, Body &&body) {
        try {
            std::forward<Body>(body)();
        } catch (...) {
            notify(parent, std::current_exception());
        }
        // Every operation ends here: the idle moment after which freed memory goes back.
        tagstore::giveBackWhenIdle();
    }

private:
    // Shows "操作失败：<what>" on `parent`; never throws, even when the notice itself fails.
    static void notify(QWidget *parent, std::exception_ptr failure) noexcept;
};
