#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tagstore {

// The one way the program runs work off the GUI thread: `work` runs on a thread of Qt's global
// pool, and whatever it returns or throws is kept for take(). The work must touch no widget and
// nothing another thread uses meanwhile; whenDone() tells the GUI thread that it has ended. A job
// dropped before its end is waited for, so the work never outlives what it was given.
template <typename T> class BackgroundJob {
public:
    explicit BackgroundJob(std::function<T()> work)
        : future_(QtConcurrent::run([work = std::move(work)]() -> Result {
              Result result;
              try {
                  result.value.emplace(work());
              } catch (...) {
                  result.failure = std::current_exception();
              }
              return result;
          })) {}
    ~BackgroundJob() { future_.waitForFinished(); }
    BackgroundJob(const BackgroundJob &) = delete;
    BackgroundJob &operator=(const BackgroundJob &) = delete;

    bool finished() const { return future_.isFinished(); }

    // The work's value, waiting for it; what it threw is thrown here. Once only.
    T take() {
        future_.waitForFinished();
        Result result = future_.result();
        if (result.failure)
            std::rethrow_exception(result.failure);
        return std::move(*result.value);
    }

    // Calls `done` on the thread of `context` (the GUI thread's window) once the work has ended,
    // unless `context` is gone by then. An exception must not leave `done`.
    void whenDone(QObject *context, std::function<void()> done) {
        auto *watcher = new QFutureWatcher<Result>(context);
        QObject::connect(watcher, &QFutureWatcher<Result>::finished, context,
                         [watcher, done = std::move(done)] {
                             watcher->deleteLater();
                             done();
                         });
        watcher->setFuture(future_);
    }

private:
    struct Result {
        std::optional<T> value;
        std::exception_ptr failure;
    };
    QFuture<Result> future_;
};

} // namespace tagstore
