#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

// Stands in for the desktop opener: puts a recording `xdg-open` first on PATH for the fixture's
// life, so tests see exactly which arguments the program passed and no real browser starts.
// With Missing, PATH holds no opener at all, so every start fails.
class FakeOpener {
public:
    enum Mode { Recording, Missing };
    explicit FakeOpener(Mode mode = Recording);
    ~FakeOpener();

    // The argument lists of the calls so far, oldest first.
    QList<QStringList> calls() const;
    // Waits (processing events) until at least n calls arrived; false on timeout.
    bool waitForCalls(int n, int timeoutMs = 5000) const;

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};
