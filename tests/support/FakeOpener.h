#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

// Stands in for the desktop opener, so tests see exactly which arguments the program passed and no
// real browser starts. On Linux a recording `xdg-open` goes first on PATH for the fixture's life;
// with Missing, PATH holds no opener at all, so every start fails. On Windows, where the program
// starts "explorer.exe" and Windows looks in the test program's own folder first, the stand-in is
// put there (with Missing, a file that is no program, so every start fails).
class FakeOpener {
public:
    enum Mode { Recording, Missing };
    // A recording opener ends with `status` (Linux: after `delayMs`, once it has recorded the
    // call), as xdg-open does with 4 when no application takes the path.
    explicit FakeOpener(Mode mode = Recording, int status = 0, int delayMs = 0);
    ~FakeOpener();

    // The argument lists of the calls so far, oldest first.
    QList<QStringList> calls() const;
    // Waits (processing events) until at least n calls arrived; false on timeout.
    bool waitForCalls(int n, int timeoutMs = 5000) const;

private:
    QTemporaryDir dir_;
#ifdef Q_OS_WIN
    QByteArray oldLog_;
#else
    QByteArray oldPath_;
#endif
};
