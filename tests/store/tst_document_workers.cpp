// The work a cached document hands to a worker: the index of a large object built while the
// program is idle, and two documents read at once. Whatever the worker is doing, every read and
// every edit sees what the file holds.
#include "StoreSteps.h"
#include "TempProgramFolder.h"
#include "store/CachedDocument.h"
#include "store/FileSnapshot.h"
#include "store/ProgramPaths.h"
#include "store/StartupRead.h"
#include "store/StoreError.h"
#include "json/JsonWriter.h"

#include <QtTest>

using jsonq::JsonValue;
using jsonq::storeText;

namespace {
QByteArray text(const JsonValue &v) {
    return QByteArray::fromStdString(storeText(v));
}

constexpr int kNames = 40000;

QString nameOf(int i) {
    return QStringLiteral("文 %1").arg(i);
}

// A tag document whose `file` is large enough to be indexed, in the stored form (whose keys a parse
// need not search for duplicates, and so leaves unindexed where told to).
QByteArray largeTags() {
    QByteArray text = R"({"mark_all": ["t"], "file_all": [], "mark": {}, "file": {)";
    for (int i = 0; i < kNames; ++i)
        text +=
            (i ? ", \"" : "\"") + QByteArray("\\u6587 ") + QByteArray::number(i) + "\": [\"t\"]";
    return text + "}}";
}

const jsonq::JsonObject &files(const JsonValue &doc) {
    return doc.object().value(QStringLiteral("file"))->object();
}

// Whether every name of `file` is found, and a name not in it is not.
bool findsEveryName(const JsonValue &doc, int names) {
    const jsonq::JsonObject &file = files(doc);
    for (int i = 0; i < names; ++i)
        if (!file.contains(nameOf(i)))
            return false;
    return !file.contains(nameOf(names));
}

// The tag document read as start-up begins reading it, `file` left to the first lookup, into the
// shared document; waits for the read.
std::shared_ptr<CachedDocument> readAsAtStartUp() {
    StartupRead::begin(ProgramPaths::json_path());
    while (!StartupRead::finished(ProgramPaths::json_path()))
        QThread::msleep(1);
    return CachedDocument::of(ProgramPaths::json_path());
}
} // namespace

class DocumentWorkersTest : public QObject {
    Q_OBJECT
private slots:
    void lookupsBuiltWhileIdle();
    void whateverTheIndexIsDoing_data();
    void whateverTheIndexIsDoing();
    void twoReadAtOnce_data();
    void twoReadAtOnce();
};

void DocumentWorkersTest::lookupsBuiltWhileIdle() {
    TempProgramFolder folder;
    folder.writeData(largeTags());
    folder.writePaths("{}");
    // Taken over by the read that adopts the start-up parse, before start-up is told of its end:
    // the index is still to be built.
    std::shared_ptr<CachedDocument> doc = readAsAtStartUp();
    QVERIFY(files(doc->read()).needsLookups());
    doc->prepareLookupsInBackground();
    // The index is taken over by the first read after the worker is done, not built by a lookup.
    QTRY_VERIFY(!files(doc->read()).needsLookups());
    QVERIFY(findsEveryName(doc->read(), kNames));
    // Nothing more to build: a second call leaves the index as it is.
    doc->prepareLookupsInBackground();
    QVERIFY(findsEveryName(doc->read(), kNames));
    CachedDocument::releaseAll();

    // Left to start-up alone, the index is built once it is told the read has ended.
    TempProgramFolder again;
    again.writeData(largeTags());
    again.writePaths("{}");
    StartupRead::begin(ProgramPaths::json_path());
    QObject context;
    bool ended = false;
    StartupRead::ensure(ProgramPaths::json_path(), ProgramPaths::file_path(), &context,
                        [&ended](std::exception_ptr) { ended = true; });
    QTRY_VERIFY(ended);
    const std::shared_ptr<CachedDocument> started = CachedDocument::of(ProgramPaths::json_path());
    QTRY_VERIFY(!files(started->read()).needsLookups());
    QVERIFY(findsEveryName(started->read(), kNames));
    CachedDocument::releaseAll();
}

// Started and, at once, met by each of the things a window does.
void DocumentWorkersTest::whateverTheIndexIsDoing_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("lookups") << "lookups";
    QTest::newRow("an edit adding a name") << "edit";
    QTest::newRow("an edit dropped") << "dropped edit";
    QTest::newRow("the file changed by another program") << "outside";
    QTest::newRow("the document forgotten") << "forget";
    QTest::newRow("the document ended") << "end";
}

void DocumentWorkersTest::whateverTheIndexIsDoing() {
    QFETCH(QString, meanwhile);
    TempProgramFolder folder;
    folder.writeData(largeTags());
    folder.writePaths("{}");
    std::shared_ptr<CachedDocument> doc = readAsAtStartUp();
    doc->read();
    doc->prepareLookupsInBackground();
    int names = kNames;
    if (meanwhile == "lookups") {
        QVERIFY(findsEveryName(doc->read(), kNames));
    } else if (meanwhile == "edit") {
        doc->change([](JsonValue &v) {
            v.object()[QStringLiteral("file")].object()[nameOf(kNames)] = jsonq::JsonArray{"t"};
        });
        names = kNames + 1;
    } else if (meanwhile == "dropped edit") {
        try {
            doc->change([](JsonValue &v) {
                v.object()[QStringLiteral("file")].object()[nameOf(kNames)] = jsonq::JsonArray{};
                throw StoreError(StoreError::Kind::BadShape, QStringLiteral("refused"));
            });
        } catch (const StoreError &) {
        }
    } else if (meanwhile == "outside") {
        QByteArray fewer = largeTags();
        fewer.replace("\\u6587 " + QByteArray::number(kNames - 1),
                      "\\u6587 " + QByteArray::number(kNames + 7));
        folder.writeData(fewer);
        const jsonq::JsonObject &file = files(doc->read());
        QVERIFY(file.contains(nameOf(kNames + 7)));
        QVERIFY(!file.contains(nameOf(kNames - 1)));
        CachedDocument::releaseAll();
        return;
    } else if (meanwhile == "forget") {
        doc->forget();
    } else {
        // Waits for no more than the worker's next look at its stop.
        CachedDocument::releaseAll();
        doc.reset();
        return;
    }
    QVERIFY(findsEveryName(doc->read(), names));
    QCOMPARE(text(doc->read()), text(readDocument(folder.filePath("data.json"))));
    CachedDocument::releaseAll();
}

void DocumentWorkersTest::twoReadAtOnce_data() {
    QTest::addColumn<QByteArray>("tags");  // written after the first read; empty: left as it is
    QTest::addColumn<QByteArray>("paths"); // the same
    QTest::addColumn<QString>("failure");  // the file named in the error, or empty
    const QByteArray broken = R"({"a": )";
    QTest::newRow("neither changed") << QByteArray() << QByteArray() << QString();
    QTest::newRow("both changed") << QByteArray(R"({"t": 2})") << QByteArray(R"({"p": 2})")
                                  << QString();
    QTest::newRow("the second changed") << QByteArray() << QByteArray(R"({"p": 3})") << QString();
    QTest::newRow("large, both changed")
        << largeTags() << QByteArray(R"({"p": ")" + QByteArray(3 << 20, 'p') + "\"}") << QString();
    QTest::newRow("the first broken") << broken << QByteArray() << "data.json";
    QTest::newRow("the second broken") << QByteArray() << broken << "path.json";
    QTest::newRow("both broken: the first told") << broken << broken << "data.json";
}

void DocumentWorkersTest::twoReadAtOnce() {
    QFETCH(QByteArray, tags);
    QFETCH(QByteArray, paths);
    QFETCH(QString, failure);
    TempProgramFolder folder;
    folder.writeData(R"({"t": 1})");
    folder.writePaths(R"({"p": 1})");
    CachedDocument first(folder.filePath("data.json"));
    CachedDocument second(folder.filePath("path.json"));
    first.read();
    second.read();
    if (!tags.isEmpty())
        folder.writeData(tags);
    if (!paths.isEmpty())
        folder.writePaths(paths);
    FileSnapshot snapshot(first.path());
    try {
        CachedDocument::readTogether(first, &snapshot, second);
        QVERIFY2(failure.isEmpty(), "a broken file must be reported");
    } catch (const StoreError &e) {
        QVERIFY2(!failure.isEmpty(), qPrintable(e.reason()));
        QVERIFY2(e.reason().contains(failure), qPrintable(e.reason()));
    }
    // Each then reads what a fresh parse of its file reads, or fails as that does.
    const auto readText = [](CachedDocument &doc) {
        try {
            return text(doc.read());
        } catch (const StoreError &) {
            return QByteArray("unreadable");
        }
    };
    CachedDocument freshFirst(first.path());
    CachedDocument freshSecond(second.path());
    QCOMPARE(readText(first), readText(freshFirst));
    QCOMPARE(readText(second), readText(freshSecond));
}

QTEST_GUILESS_MAIN(DocumentWorkersTest)
#include "tst_document_workers.moc"
