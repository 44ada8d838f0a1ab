#include "FakeOpener.h"

#include <QDir>
#include <QFile>
#include <QtTest>

FakeOpener::FakeOpener(Mode mode) : oldPath_(qgetenv("PATH")) {
    if (mode == Recording) {
        // Each call appends its arguments, one per line, then a line holding only "--end--".
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write(
            "#!/bin/sh\n"
            "log=\"$(dirname \"$0\")/calls.log\"\n"
            "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --end--; } >> \"$log\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + oldPath_);
    } else {
        qputenv("PATH", QFile::encodeName(dir_.path()));
    }
}

FakeOpener::~FakeOpener() {
    qputenv("PATH", oldPath_);
}

QList<QStringList> FakeOpener::calls() const {
    QFile log(dir_.filePath(QStringLiteral("calls.log")));
    QList<QStringList> out;
    if (!log.open(QIODevice::ReadOnly))
        return out;
    QStringList current;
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
