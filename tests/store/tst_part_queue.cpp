// The one queue between two threads, and the pipe that writes a text out while it is made: parts
// arrive whole and in order through a few reused buffers, a failure on either side ends the other
// instead of leaving it waiting.
#include "store/BackgroundJob.h"
#include "store/PartPipe.h"
#include "store/PartQueue.h"

#include <QScopeGuard>
#include <QtTest>
#include <stdexcept>
#include <string>

class PartQueueTest : public QObject {
    Q_OBJECT

private slots:
    void pipeHandsOverEveryPartInOrder_data() {
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("size");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("fewer than the buffers") << 2 << 10;
        QTest::newRow("many more than the buffers") << 5000 << 7;
        QTest::newRow("large parts") << 40 << (1 << 20);
    }

    void pipeHandsOverEveryPartInOrder() {
        QFETCH(int, parts);
        QFETCH(int, size);
        std::string made;
        std::string consumed;
        {
            PartPipe pipe([&consumed](std::string_view part) { consumed.append(part); });
            for (int i = 0; i < parts; ++i) {
                std::string part(std::size_t(size), char('a' + i % 26));
                part += std::to_string(i);
                made += part;
                pipe.push(part);
            }
            pipe.finish();
            QCOMPARE(consumed.size(), made.size()); // all of it by finish(), not later
        }
        QVERIFY(consumed == made);
    }

    void pipeThrowsWhatTheConsumerThrew_data() {
        QTest::addColumn<int>("failingPart");
        QTest::addColumn<int>("parts");
        QTest::newRow("the first part, seen by a later push") << 0 << 100;
        QTest::newRow("the last part, seen by finish") << 2 << 3;
    }

    void pipeThrowsWhatTheConsumerThrew() {
        QFETCH(int, failingPart);
        QFETCH(int, parts);
        int seen = 0;
        bool thrown = false;
        try {
            PartPipe pipe([&seen, failingPart](std::string_view) {
                if (seen++ == failingPart)
                    throw std::runtime_error("disk full");
            });
            for (int i = 0; i < parts; ++i)
                pipe.push("part");
            pipe.finish();
        } catch (const std::runtime_error &e) {
            thrown = QByteArray(e.what()) == "disk full";
        }
        QVERIFY(thrown);
        QCOMPARE(seen, failingPart + 1); // nothing consumed after the failure
    }

    // A maker waiting for a buffer is let go when the taker stops, and hands over nothing more.
    void stoppedTakerReleasesTheMaker() {
        PartQueue queue(2);
        tagstore::BackgroundJob<int> maker([&queue] {
            int put = 0;
            while (queue.put("x"))
                ++put;
            return put;
        });
        const auto stopAnyway = qScopeGuard([&queue] { queue.stop(); }); // a failed check too
        std::string part;
        QVERIFY(queue.take(part));
        QCOMPARE(part, std::string("x"));
        queue.stop();
        QVERIFY(maker.take() <= 3); // two buffers, and the one given back by the take above
        QVERIFY(!queue.take(part));
    }

    void endedMakerLeavesTheRestToTake() {
        PartQueue queue(3);
        QVERIFY(queue.put("a"));
        QVERIFY(queue.put("b"));
        queue.end();
        std::string part;
        QVERIFY(queue.take(part));
        QCOMPARE(part, std::string("a"));
        QVERIFY(queue.take(part));
        QCOMPARE(part, std::string("b"));
        QVERIFY(!queue.take(part));
    }
};

QTEST_GUILESS_MAIN(PartQueueTest)
#include "tst_part_queue.moc"
