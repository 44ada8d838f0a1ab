#pragma once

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
        operationDone();
    }

    // Every operation ends here (start-up's reads too): once the program has been idle for a
    // while after the last, the memory operations freed is given back to the system. Operations
    // in quick succession keep it for each other.
    static void operationDone() noexcept;

private:
    // Shows "操作失败：<what>" on `parent`; never throws, even when the notice itself fails.
    static void notify(QWidget *parent, std::exception_ptr failure) noexcept;
};
