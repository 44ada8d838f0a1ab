#include "FakeOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#ifdef Q_OS_WIN

namespace {

QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// A stand-in started by an earlier test may still be finishing and hold its file for a moment.
void replaceFile(const QString &path, const QByteArray &bytes) {
    {
        QFile current(path);
        if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
            return;
    }
    QElapsedTimer timer;
    timer.start();
    while (QFile::exists(path) && !QFile::remove(path)) {
        if (timer.elapsed() > 10000)
            qFatal("cannot replace %s", qPrintable(path));
        QTest::qWait(50);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

FakeOpener::FakeOpener(Mode mode, int, int) : oldLog_(qgetenv("QUORVEL_FAKE_OPENER_LOG")) {
    const QDir programs(QCoreApplication::applicationDirPath());
    replaceFile(programs.filePath(QStringLiteral("explorer.exe")),
                mode == Recording
                    ? readAll(programs.filePath(QStringLiteral("quorvel_fake_explorer.exe")))
                    : QByteArray("no program"));
    qputenv("QUORVEL_FAKE_OPENER_LOG",
            QDir::toNativeSeparators(dir_.filePath(QStringLiteral("calls.log"))).toLocal8Bit());
}

FakeOpener::~FakeOpener() {
    qputenv("QUORVEL_FAKE_OPENER_LOG", oldLog_);
}

#else

FakeOpener::FakeOpener(Mode mode, int status, int delayMs) : oldPath_(qgetenv("PATH")) {
    if (mode == Recording) {
        // Each call appends its arguments, one per line, then a line holding only "--end--".
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write(
            "#!/bin/sh\n"
            "log=\"$(dirname \"$0\")/calls.log\"\n"
            // One write per call, so that openers running side by side do not mix their lines.
            "printf '%s\\n' \"$@\" --end-- >> \"$log\"\n");
        // 250 ms becomes "sleep 0.25".
        if (delayMs > 0)
            script.write(QStringLiteral("sleep %1\n").arg(delayMs / 1000.0).toUtf8());
        script.write(QStringLiteral("exit %1\n").arg(status).toUtf8());
        // Closed before it can be started: the script must be fully written, and Linux refuses to
        // run a file that is open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        // The old PATH stays behind the new folder, since the script itself needs dirname and
        // sleep.
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + oldPath_);
    } else {
        qputenv("PATH", QFile::encodeName(dir_.path()));
    }
}

FakeOpener::~FakeOpener() {
    qputenv("PATH", oldPath_);
}

#endif

QList<QStringList> FakeOpener::calls() const {
    QFile log(dir_.filePath(QStringLiteral("calls.log")));
    QList<QStringList> out;
    if (!log.open(QIODevice::ReadOnly))
        return out;
    QStringList current;
    // "a", "b", "--end--" gives one call {a, b}. The empty piece after the last line break, or a
    // call without its end line yet, stays in `current` and is not returned.
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        if (line == QLatin1String("--end--")) {
            out << current;
            current.clear();
        } else {
            current << line;
        }
    }
    return out;
}

bool FakeOpener::waitForCalls(int n, int timeoutMs) const {
    QElapsedTimer timer;
    timer.start();
    while (calls().size() < n) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}
