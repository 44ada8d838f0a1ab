// An object's index made apart from it (on a worker, while the object is only read) and given to it
// afterwards: it finds every key and no other, and it is never taken in place of a newer one.
#include "json/JsonValue.h"

#include <QtTest>
#include <atomic>
#include <thread>

using namespace jsonq;

namespace {
// Keys of one spelling family: "k0", "k1", ..., with a few characters outside ASCII.
JsonObject objectOf(int size) {
    std::vector<JsonMember> members;
    for (int i = 0; i < size; ++i)
        members.push_back({QStringLiteral("k%1标").arg(i), JsonValue(QString::number(i))});
    return JsonObject(std::move(members), JsonObject::KeysDistinct{});
}

// Whether every key finds its own value and a few keys that are not there find nothing.
bool findsExactly(const JsonObject &object, int size) {
    for (int i = 0; i < size; ++i) {
        const JsonValue *v = object.value(QStringLiteral("k%1标").arg(i));
        if (!v || v->string() != QString::number(i))
            return false;
    }
    for (const QString &missing :
         {QStringLiteral("k-1标"), QStringLiteral("k%1标").arg(size), QStringLiteral("k0")})
        if (object.contains(missing))
            return false;
    return true;
}
} // namespace

class LookupIndexTest : public QObject {
    Q_OBJECT
private slots:
    void madeApartFindsEveryKey_data();
    void madeApartFindsEveryKey();
    void aStoppedIndexIsNotTaken();
    void anIndexOfOldMembersIsNotTaken();
};

void LookupIndexTest::madeApartFindsEveryKey_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("below the index") << int(JsonObject::kIndexFrom) - 1;
    QTest::newRow("smallest indexed") << int(JsonObject::kIndexFrom);
    // Around the points where the index gives up its work when told to stop.
    QTest::newRow("4095") << 4095;
    QTest::newRow("4096") << 4096;
    QTest::newRow("large") << 50000;
}

void LookupIndexTest::madeApartFindsEveryKey() {
    QFETCH(int, size);
    std::atomic<bool> stop{false};
    const JsonObject object = objectOf(size);
    object.adoptLookups(object.makeLookups(stop));
    QVERIFY(!object.needsLookups());
    QVERIFY(findsExactly(object, size));

    // Made on another thread while this one looks keys up in the same object, building its own.
    const JsonObject looked = objectOf(size);
    JsonObject::LookupIndex index;
    std::thread worker([&] { index = looked.makeLookups(stop); });
    const bool foundMeanwhile = findsExactly(looked, size);
    worker.join();
    QVERIFY(foundMeanwhile);
    looked.adoptLookups(std::move(index));
    QVERIFY(findsExactly(looked, size));
}

void LookupIndexTest::aStoppedIndexIsNotTaken() {
    const JsonObject object = objectOf(20000);
    std::atomic<bool> stop{true};
    object.adoptLookups(object.makeLookups(stop));
    QVERIFY(object.needsLookups()); // left to the first lookup, as before
    QVERIFY(findsExactly(object, 20000));
}

void LookupIndexTest::anIndexOfOldMembersIsNotTaken() {
    JsonObject object = objectOf(5000);
    std::atomic<bool> stop{false};
    JsonObject::LookupIndex index = object.makeLookups(stop);
    object.insert_or_assign(QStringLiteral("k5000标"), JsonValue(QStringLiteral("5000")));
    object.adoptLookups(std::move(index));
    QVERIFY(findsExactly(object, 5001));
    // An object that built its own meanwhile keeps it.
    JsonObject looked = objectOf(5000);
    JsonObject::LookupIndex late = looked.makeLookups(stop);
    QVERIFY(looked.contains(QStringLiteral("k1标")));
    looked.erase(QStringLiteral("k1标"));
    looked.insert_or_assign(QStringLiteral("k1标"), JsonValue(QStringLiteral("1")));
    looked.adoptLookups(std::move(late));
    QVERIFY(findsExactly(looked, 5000));
}

QTEST_APPLESS_MAIN(LookupIndexTest)
#include "tst_lookup_index.moc"
