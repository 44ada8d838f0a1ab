// A save that is killed, runs out of room or exceeds the file size limit leaves the data file
// whole: the old content or the new one, never a mixture, and a failed save leaves no stray file
// behind.
#include "store/JsonData.h"
#include "store/StoreError.h"
#include "json/JsonParser.h"
#include "json/JsonWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

using jsonq::parseJson;

namespace {

const QString kData = QStringLiteral("data.json");

// A tag document of roughly `files` × 80 bytes in the stored form; `seed` varies names and tags.
QByteArray bigStore(int files, int seed) {
    jsonq::JsonArray tags;
    for (int t = 0; t < 40; ++t)
        tags.emplace_back(QStringLiteral("标签%1-%2").arg(seed).arg(t));
    jsonq::JsonObject fileTags;
    jsonq::JsonArray names;
    for (int f = 0; f < files; ++f) {
        const QString name =
            QStringLiteral("文件%1-%2.txt").arg(seed).arg(f, 6, 10, QLatin1Char('0'));
        jsonq::JsonArray own;
        for (int k = 0; k < 3; ++k)
            own.push_back(tags[static_cast<std::size_t>((f * 7 + k * 13 + seed) % 40)]);
        fileTags.insert_or_assign(name, std::move(own));
        names.emplace_back(name);
    }
    jsonq::JsonObject doc;
    doc.insert_or_assign(QStringLiteral("mark_all"), std::move(tags));
    doc.insert_or_assign(QStringLiteral("file_all"), std::move(names));
    doc.insert_or_assign(QStringLiteral("mark"), jsonq::JsonObject());
    doc.insert_or_assign(QStringLiteral("file"), std::move(fileTags));
    return QByteArray::fromStdString(storeText(std::move(doc)));
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Everything in the folder but the data file itself.
QStringList strays(const QString &folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.removeOne(kData);
    return names;
}

// The name QSaveFile gives its new file beside the target, which only a killed save can leave.
bool isSaveFileTemporary(const QString &name) {
    static const QRegularExpression pattern(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(kData)));
    return pattern.match(name).hasMatch();
}

// A process-wide file size limit or a full disk: run in a child, so the test itself is not limited.
struct WriterRun {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QByteArray output;
};

WriterRun runWriter(const QStringList &arguments) {
    QProcess writer;
    writer.start(QStringLiteral(CRASH_WRITER), arguments);
    WriterRun run;
    if (!writer.waitForFinished(30000)) {
        writer.kill();
        writer.waitForFinished();
        run.output = "<timed out>";
        return run;
    }
    run.status = writer.exitStatus();
    run.code = writer.exitCode();
    run.output = writer.readAllStandardOutput().trimmed();
    return run;
}

} // namespace

class CrashSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void killedWhileSavingLeavesOldOrNew();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void fullDisk_data();
    void fullDisk();

private:
    QTemporaryDir sources_;
    QByteArray texts_[2];
    QString textFiles_[2];
};

void CrashSafetyTest::initTestCase() {
    QVERIFY(sources_.isValid());
    // Two different stores of 1–2 MB, so a save takes long enough to be killed in the middle.
    texts_[0] = bigStore(20000, 1);
    texts_[1] = bigStore(16000, 2);
    QVERIFY(texts_[0].size() > 1000000 && texts_[1].size() > 1000000);
    QVERIFY(texts_[0].size() != texts_[1].size()); // a cut-off file can never equal the other
    for (int i = 0; i < 2; ++i) {
        parseJson(std::string_view(texts_[i].constData(), static_cast<size_t>(texts_[i].size())));
        textFiles_[i] = sources_.filePath(QStringLiteral("text%1.json").arg(i));
        writeAll(textFiles_[i], texts_[i]);
    }
}

// The writer saves the two stores in turn until it is killed at a random moment; after every kill
// the data file holds one of them exactly (the one just committed, if the writer said so), and
// nothing but QSaveFile's own new file can lie beside it.
void CrashSafetyTest::killedWhileSavingLeavesOldOrNew() {
#ifndef Q_OS_UNIX
    QSKIP("kills with SIGKILL");
#else
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(kData);
    writeAll(target, texts_[1]);

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QString context = QStringLiteral("random seed %1").arg(seed);
    int kills = 0, insideAWrite = 0;
    QElapsedTimer clock;
    clock.start();
    while (kills < 300 && clock.elapsed() < 40000) {
        QProcess writer;
        writer.start(QStringLiteral(CRASH_WRITER),
                     {QStringLiteral("loop"), target, textFiles_[0], textFiles_[1]});
        QVERIFY2(writer.waitForStarted(10000), qPrintable(context));
        // Once the first save has begun, any moment is as good as another.
        QByteArray output;
        while (!output.contains("begin 0") && writer.waitForReadyRead(10000))
            output += writer.readAllStandardOutput();
        QVERIFY2(output.contains("begin 0"), qPrintable(context + QString::fromLatin1(output)));
        QThread::usleep(random.bounded(30000u));
        writer.kill();
        QVERIFY2(writer.waitForFinished(10000), qPrintable(context));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        ++kills;
        output += writer.readAllStandardOutput();

        const QList<QByteArray> lines = output.trimmed().split('\n');
        const QList<QByteArray> last = lines.last().split(' ');
        QVERIFY2(last.size() == 2, qPrintable(context + QString::fromLatin1(output)));
        const int n = last[1].toInt();
        const QByteArray now = readAll(target);
        const QString detail = QStringLiteral("%1, kill %2 after '%3', %4 bytes on disk")
                                   .arg(context)
                                   .arg(kills)
                                   .arg(QString::fromLatin1(lines.last()))
                                   .arg(now.size());
        if (last[0] == "done") {
            QVERIFY2(now == texts_[n % 2], qPrintable(detail));
        } else {
            QCOMPARE(last[0], QByteArray("begin"));
            ++insideAWrite;
            QVERIFY2(now == texts_[0] || now == texts_[1], qPrintable(detail));
        }
        for (const QString &name : strays(folder.path()))
            QVERIFY2(isSaveFileTemporary(name), qPrintable(detail + QStringLiteral(": ") + name));
    }
    QVERIFY2(kills >= 50, qPrintable(QStringLiteral("only %1 kills in the time").arg(kills)));
    // Most of the writer's time goes into saving, so most kills land inside a save.
    QVERIFY2(insideAWrite * 4 >= kills,
             qPrintable(
                 QStringLiteral("only %1 of %2 kills inside a save").arg(insideAWrite).arg(kills)));
    qInfo("%d kills, %d inside a save, %d files left beside the data file", kills, insideAWrite,
          int(strays(folder.path()).size()));
#endif
}

void CrashSafetyTest::fileSizeLimit_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("keepSignal");
    QTest::addColumn<QString>("outcome"); // done, failed or killed

    // Qt buffers small writes: then the limit is met only when the save is committed.
    QTest::newRow("over the limit within a write") << 1000000 << 65536 << false << "failed";
    QTest::newRow("over the limit only at commit") << 4000 << 1024 << false << "failed";
    QTest::newRow("exactly at the limit") << 4096 << 4096 << false << "done";
    QTest::newRow("one byte over the limit") << 4097 << 4096 << false << "failed";
    QTest::newRow("SIGXFSZ kills the writer") << 1000000 << 65536 << true << "killed";
}

// The writer saves under a file size limit (which holds for root too); the previous data file
// stays byte for byte, and a save that fails leaves no file behind.
void CrashSafetyTest::fileSizeLimit() {
#ifndef Q_OS_UNIX
    QSKIP("needs a file size limit");
#else
    QFETCH(int, size);
    QFETCH(int, limit);
    QFETCH(bool, keepSignal);
    QFETCH(QString, outcome);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(kData);
    const QByteArray before = "{\n  \"mark_all\": [\"a\"],\n  \"file\": {}\n}\n";
    writeAll(target, before);
    QByteArray text = "\"" + QByteArray(size - 2, 'x') + "\"";
    const QString textFile = sources_.filePath(QStringLiteral("limited.json"));
    writeAll(textFile, text);

    QStringList arguments{QStringLiteral("once"), target, textFile, QString::number(limit)};
    if (keepSignal)
        arguments << QStringLiteral("keep-xfsz");
    const WriterRun run = runWriter(arguments);
    const QString said = QString::fromUtf8(run.output);

    if (outcome == QLatin1String("done")) {
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(said, QStringLiteral("done"));
        QCOMPARE(readAll(target), text);
        QCOMPARE(strays(folder.path()), QStringList());
    } else if (outcome == QLatin1String("failed")) {
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, 1);
        QVERIFY2(said.startsWith(QStringLiteral("failed CannotWrite ")), qPrintable(said));
        QVERIFY2(!said.contains(QFile().errorString()), qPrintable(said)); // names the cause
        QCOMPARE(readAll(target), before);
        QCOMPARE(strays(folder.path()), QStringList());
    } else {
        QCOMPARE(run.status, QProcess::CrashExit);
        QCOMPARE(readAll(target), before);
        for (const QString &name : strays(folder.path()))
            QVERIFY2(isSaveFileTemporary(name), qPrintable(name));
    }
#endif
}

void CrashSafetyTest::fullDisk_data() {
    QTest::addColumn<int>("diskKb");
    QTest::addColumn<int>("beforeSize");
    QTest::addColumn<int>("newSize");
    QTest::newRow("new content larger than the disk") << 128 << 1000 << 300000;
    QTest::newRow("room for either, not for both") << 64 << 40000 << 40000;
    QTest::newRow("within Qt's write buffer") << 16 << 10000 << 8000;
}

// Saving onto a small file system that runs full: the save fails with a reason, the previous file
// stays byte for byte and the partly written new file is gone. Needs a tmpfs mount (root).
void CrashSafetyTest::fullDisk() {
#ifndef Q_OS_LINUX
    QSKIP("mounts a tmpfs");
#else
    QFETCH(int, diskKb);
    QFETCH(int, beforeSize);
    QFETCH(int, newSize);

    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    const QByteArray where = QFile::encodeName(mountPoint.path());
    const QByteArray options = "size=" + QByteArray::number(diskKb) + "k";
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) != 0)
        QSKIP("cannot mount a tmpfs here (needs root)");
    struct Unmount {
        QByteArray where;
        ~Unmount() { ::umount2(where.constData(), MNT_DETACH); }
    } unmount{where};

    const QString target = mountPoint.filePath(kData);
    const QByteArray before = "\"" + QByteArray(beforeSize - 2, 'o') + "\"";
    writeAll(target, before);
    const std::string text = "\"" + std::string(static_cast<size_t>(newSize - 2), 'n') + "\"";
    try {
        JsonData::writeFile(target, text);
        QFAIL("the save reported success on a full disk");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::CannotWrite);
        // The reason names the cause, not Qt's "Unknown error".
        QVERIFY2(!e.reason().contains(QFile().errorString()), qPrintable(e.reason()));
    }
    QCOMPARE(readAll(target), before);
    QCOMPARE(strays(mountPoint.path()), QStringList());

    // Once the old file makes room, a new content that fits the disk goes through.
    if (newSize > diskKb * 1024 - 8192)
        return;
    QVERIFY(QFile::remove(target));
    JsonData::writeFile(target, text);
    QCOMPARE(readAll(target), QByteArray::fromStdString(text));
#endif
}

QTEST_GUILESS_MAIN(CrashSafetyTest)
#include "tst_crash_safety.moc"
