// One instance per program folder: a second start hands over to the running one, which comes
// forward, and ends with status 0; a copy in another folder is independent; a lock left by a
// killed instance is taken over at once; a program folder that cannot hold the lock still starts.
#include "TempProgramFolder.h"
#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void aSecondClaimHandsOver();
    void anotherFolderIsIndependent();
    void aLockThatNamesNobodyIsTakenOver();
    void aFolderThatCannotHoldTheLock_data();
    void aFolderThatCannotHoldTheLock();
    void aSecondStartEndsWithStatusZero();
    void aStartAfterAKillWorksAtOnce();

private:
    // The program copied into a folder of its own, which is then its program folder.
    static QString install(const QTemporaryDir &folder);
    static std::unique_ptr<QProcess> start(const QString &program);
    // Whether `process` runs as the folder's instance: it holds the lock and answers.
    static bool runsAsTheInstance(QProcess &process, const QString &folder);
};

void SingleInstanceTest::aSecondClaimHandsOver() {
    TempProgramFolder program;
    SingleInstance first(program.path());
    QVERIFY(first.claim());
    QCOMPARE(QFileInfo(first.lockPath()).absolutePath(),
             QFileInfo(program.path()).absoluteFilePath());
    QWidget window;
    first.listen(&window);
    QVERIFY(!window.isVisible());

    SingleInstance second(program.path());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!second.claim());
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(second.lockPath().isEmpty());
    // The running instance's main window comes forward, shown, raised and active.
    QTRY_VERIFY(window.isVisible());
    QTRY_VERIFY(window.isActiveWindow());
    // A folder named another way is the same folder.
    SingleInstance third(program.path() + QStringLiteral("/./"));
    QVERIFY(!third.claim());
}

void SingleInstanceTest::anotherFolderIsIndependent() {
    TempProgramFolder here;
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    SingleInstance first(here.path());
    SingleInstance copy(elsewhere.path());
    QVERIFY(first.claim());
    QVERIFY(copy.claim());
    QVERIFY(SingleInstance::serverName(here.path()) !=
            SingleInstance::serverName(elsewhere.path()));
    QCOMPARE(SingleInstance::serverName(here.path()),
             SingleInstance::serverName(here.path() + QStringLiteral("/")));
}

// A lock file cut short as it was made (a crash at that moment, a full disk) names no process: the
// next start waits a moment for an instance that might be writing it, then takes it over.
void SingleInstanceTest::aLockThatNamesNobodyIsTakenOver() {
    TempProgramFolder program;
    program.write(QStringLiteral("quorvel.lock"), QByteArray());
    SingleInstance instance(program.path());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(instance.claim());
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(QFileInfo(instance.lockPath()).fileName(), QStringLiteral("quorvel.lock"));
    QVERIFY(QFileInfo(instance.lockPath()).size() > 0);
}

// The lock goes to the runtime folder, and still keeps a second start of the same folder out.
void SingleInstanceTest::aFolderThatCannotHoldTheLock_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("the lock's name taken") << "taken";
    QTest::newRow("a read-only program folder") << "read-only";
#ifdef Q_OS_LINUX
    // The superuser writes into a read-only folder all the same; no file can be made in /proc.
    QTest::newRow("a folder of a read-only file system") << "/proc";
#endif
}

void SingleInstanceTest::aFolderThatCannotHoldTheLock() {
    QFETCH(QString, kind);
    QTemporaryDir program;
    QVERIFY(program.isValid());
    const QString path = kind.startsWith(QLatin1Char('/')) ? kind : program.path();
    // A folder every run of this test shares gets a lock and a name of this run's own: the
    // runtime and temporary folders are private to it meanwhile.
    QTemporaryDir own;
    QVERIFY(own.isValid());
    QVERIFY(
        QFile::setPermissions(own.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    struct Environment {
        static void restore(const char *name, const QByteArray &value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        QByteArray temporary = qgetenv("TMPDIR");
        ~Environment() {
            restore("XDG_RUNTIME_DIR", runtime);
            restore("TMPDIR", temporary);
        }
    } environment;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own.path()));
    qputenv("TMPDIR", QFile::encodeName(own.path()));
    QFile::Permissions before = QFile::permissions(program.path());
    if (kind == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup));
    } else if (kind == QLatin1String("taken")) {
        QVERIFY(QDir(path).mkdir(QStringLiteral("quorvel.lock")));
    }
    struct Restore {
        QString path;
        QFile::Permissions permissions;
        ~Restore() { QFile::setPermissions(path, permissions); }
    } restore{program.path(), before};
#ifdef Q_OS_UNIX
    // The superuser writes into a read-only folder all the same, so the lock stays there; the
    // program then starts as ever.
    const bool canHold = kind == QLatin1String("read-only") && ::geteuid() == 0;
#else
    const bool canHold = false;
#endif

    SingleInstance first(path);
    QVERIFY(first.claim());
    QVERIFY(!first.lockPath().isEmpty());
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QCOMPARE(QFileInfo(first.lockPath()).absolutePath(),
             QFileInfo(canHold ? path : runtime).absoluteFilePath());
    QWidget window;
    first.listen(&window);
    SingleInstance second(path);
    QVERIFY(!second.claim());
    QTRY_VERIFY(window.isVisible());
}

QString SingleInstanceTest::install(const QTemporaryDir &folder) {
    const QString program = folder.filePath(QFileInfo(QStringLiteral(QUORVEL_PROGRAM)).fileName());
    if (!QFile::copy(QStringLiteral(QUORVEL_PROGRAM), program))
        return QString();
    return program;
}

std::unique_ptr<QProcess> SingleInstanceTest::start(const QString &program) {
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->start(program, QStringList());
    return process;
}

bool SingleInstanceTest::runsAsTheInstance(QProcess &process, const QString &folder) {
    if (!process.waitForStarted(10000))
        return false;
    // Started once its data files are there; its lock and its name follow at once.
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(QDir(folder).filePath(QStringLiteral("path.json"))) ||
           !QFile::exists(QDir(folder).filePath(QStringLiteral("quorvel.lock")))) {
        if (clock.elapsed() > 10000 || process.state() != QProcess::Running)
            return false;
        QTest::qWait(20);
    }
    QTest::qWait(300);
    return process.state() == QProcess::Running;
}

void SingleInstanceTest::aSecondStartEndsWithStatusZero() {
#ifdef Q_OS_WIN
    QSKIP("the program copied alone into a folder finds no Qt there on Windows");
#endif
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = install(folder);
    QVERIFY(!program.isEmpty());
    const auto first = start(program);
    QVERIFY(runsAsTheInstance(*first, folder.path()));
    // The second start touches no data file.
    QFile dataFile(folder.filePath(QStringLiteral("data.json")));
    QVERIFY(dataFile.open(QIODevice::ReadOnly));
    const QByteArray data = dataFile.readAll();
    dataFile.close();
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("path.json"))));

    QElapsedTimer clock;
    clock.start();
    const auto second = start(program);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // Handed over at once; a start that found nobody to answer would have waited five seconds.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(dataFile.open(QIODevice::ReadOnly));
    QCOMPARE(dataFile.readAll(), data);
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("path.json"))));

    // A portable copy elsewhere runs beside it.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const auto copy = start(install(elsewhere));
    QVERIFY(runsAsTheInstance(*copy, elsewhere.path()));
    QCOMPARE(first->state(), QProcess::Running);

    for (QProcess *p : {first.get(), copy.get()}) {
        p->kill();
        p->waitForFinished(5000);
    }
}

void SingleInstanceTest::aStartAfterAKillWorksAtOnce() {
#ifdef Q_OS_WIN
    QSKIP("the program copied alone into a folder finds no Qt there on Windows");
#endif
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = install(folder);
    QVERIFY(!program.isEmpty());
    const auto first = start(program);
    QVERIFY(runsAsTheInstance(*first, folder.path()));
    first->kill(); // SIGKILL: the lock file stays behind
    QVERIFY(first->waitForFinished(5000));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("quorvel.lock"))));

    QElapsedTimer clock;
    clock.start();
    const auto next = start(program);
    QVERIFY(runsAsTheInstance(*next, folder.path()));
    QVERIFY(clock.elapsed() < 5000);
    // It holds the lock and listens: another start hands over to it.
    const auto another = start(program);
    QVERIFY(another->waitForFinished(10000));
    QCOMPARE(another->exitCode(), 0);
    QCOMPARE(next->state(), QProcess::Running);
    next->kill();
    next->waitForFinished(5000);
}

QTEST_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
