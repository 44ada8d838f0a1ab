// The one worker pattern: the value or the failure of the work reaches the caller, the GUI thread
// hears of the end through its event loop, and a job dropped early still ends before its inputs go.
#include "store/BackgroundJob.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <stdexcept>

using tagstore::BackgroundJob;

// Each slot wraps a lambda in a job and checks what reaches the caller through take(), whenDone()
// or the end of the job's scope. Where order matters, a flag or a sleep keeps the work running
// until the test has set its scene.
class BackgroundJobTest : public QObject {
    Q_OBJECT

private slots:
    void runsOffTheCallingThread() {
        QThread *const caller = QThread::currentThread();
        BackgroundJob<bool> job([caller] { return QThread::currentThread() != caller; });
        QVERIFY(job.take());
    }

    void workWithoutAValue() {
        std::atomic<bool> ran{false};
        BackgroundJob<void> job([&ran] { ran = true; });
        // Without this wait, ran could still be false at the check.
        job.take();
        QVERIFY(ran);
        BackgroundJob<void> failing([] { throw std::runtime_error("broken"); });
        QVERIFY_EXCEPTION_THROWN(failing.take(), std::runtime_error);
    }

    void handsOverWhatTheWorkThrew() {
        // The return type is spelled out because a lambda that only throws would deduce void, not
        // int.
        BackgroundJob<int> job([]() -> int { throw std::runtime_error("broken"); });
        QVERIFY_EXCEPTION_THROWN(job.take(), std::runtime_error);
    }

    void tellsTheCallersThreadOfTheEnd() {
        QObject context;
        std::atomic<bool> release{false};
        BackgroundJob<int> job([&release] {
            while (!release)
                QThread::msleep(1);
            return 7;
        });
        bool told = false;
        // A call on the worker thread would leave told false, and the wait below would time out.
        job.whenDone(&context, [&] { told = QThread::currentThread() == context.thread(); });
        QVERIFY(!job.finished());
        release = true;
        // Runs the event loop while it waits, so the queued call can arrive.
        QTRY_VERIFY(told);
        QCOMPARE(job.take(), 7);
    }

    void aContextGoneFirstIsNotCalled() {
        bool called = false;
        std::atomic<bool> release{false};
        BackgroundJob<int> job([&release] {
            while (!release)
                QThread::msleep(1);
            return 1;
        });
        {
            QObject context;
            // The context dies at the closing brace while the work still spins on release.
            job.whenDone(&context, [&called] { called = true; });
        }
        release = true;
        job.take();
        // Gives a wrongly queued call its chance to run; otherwise the check would prove nothing.
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    void aDroppedJobIsWaitedFor() {
        std::atomic<int> state{0};
        {
            BackgroundJob<int> job([&state] {
                // Outlasts the scope, so state is 1 below only if the destructor waited.
                QThread::msleep(50);
                state = 1;
                return 0;
            });
        }
        QCOMPARE(state.load(), 1);
    }
};

QTEST_GUILESS_MAIN(BackgroundJobTest)
#include "tst_background_job.moc"
