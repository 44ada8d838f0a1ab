#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tagstore {

// The most jobs that feed one another at once: the two reads of start-up, and a save's three
// (the path document staged beside the tag document, each written out while it is made); before
// the save, the editor's OK reads its two documents at once, each compared on a second job and,
// when parsed again, its old document freed on another: five, with room for a read ahead and the
// freeing of its old document. The filter's slices (at most seven) only ever wait to be taken.
constexpr int kMostJobsAtOnce = 8;

// A job that feeds, or is fed by, the thread that started it (a text written out while it is
// made, a folder read while its names are taken) must start at once rather than queue for a free
// thread, which on a machine of one or two cores could be taken by start-up's reads; the pool is
// therefore never smaller than the most jobs that run at once. Its threads are made when needed.
inline void makeRoomForJobs() {
    static const bool made = [] {
        QThreadPool *pool = QThreadPool::globalInstance();
        if (pool->maxThreadCount() < kMostJobsAtOnce)
            pool->setMaxThreadCount(kMostJobsAtOnce);
        return true;
    }();
    Q_UNUSED(made);
}

// The one way the program runs work off the GUI thread: `work` runs on a thread of Qt's global
// pool, and whatever it returns or throws is kept for take(). The work must touch no widget and
// nothing another thread uses meanwhile; whenDone() tells the GUI thread that it has ended. A job
// dropped before its end is waited for, so the work never outlives what it was given.
template <typename T> class BackgroundJob {
public:
    explicit BackgroundJob(std::function<T()> work) {
        makeRoomForJobs();
        // The value stays here rather than in the future, which would hand out copies of it.
        future_ = QtConcurrent::run([this, work = std::move(work)] {
            try {
                if constexpr (std::is_void_v<T>) {
                    work();
                    value_.emplace(true);
                } else {
                    value_.emplace(work());
                }
            } catch (...) {
                failure_ = std::current_exception();
            }
        });
    }
    ~BackgroundJob() { future_.waitForFinished(); }
    BackgroundJob(const BackgroundJob &) = delete;
    BackgroundJob &operator=(const BackgroundJob &) = delete;

    bool finished() const { return future_.isFinished(); }

    // The work's value, waiting for it; what it threw is thrown here. Once only.
    T take() {
        future_.waitForFinished();
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
        if constexpr (!std::is_void_v<T>)
            return std::move(*value_);
    }

    // Calls `done` on the thread of `context` (the GUI thread's window) once the work has ended,
    // unless `context` is gone by then. An exception must not leave `done`.
    void whenDone(QObject *context, std::function<void()> done) {
        auto *watcher = new QFutureWatcher<void>(context);
        QObject::connect(watcher, &QFutureWatcher<void>::finished, context,
                         [watcher, done = std::move(done)] {
                             watcher->deleteLater();
                             done();
                         });
        watcher->setFuture(future_);
    }

private:
    using Kept = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Kept> value_;
    std::exception_ptr failure_;
    QFuture<void> future_; // last: started once the rest is made
};

} // namespace tagstore
