#pragma once

#include <QString>
#include <functional>

class QObject;

// Hands one path to the system: a folder opens in the file browser, a file in its default
// application. The path is passed as one argument, never through a shell.
class PathOpener {
public:
    // Opens `path` and tells `done` whether that worked, later, on the GUI thread, unless
    // `receiver` is gone by then. Where the desktop opener (xdg-open, open) reports in its exit
    // status whether it found an application for the path, it worked only when the opener ran
    // and ended with status 0; it is watched without blocking the window. Explorer's status tells
    // nothing, so on Windows a start that succeeded counts.
    static void open(const QString &path, QObject *receiver, std::function<void(bool)> done);
    // The same hand-over, for callers that report nothing: true when the opener could be started.
    static bool start(const QString &path);
    // The one argument the opener is given for `path`: the same path, in a form it cannot take
    // for anything else.
    static QString argumentFor(const QString &path);

private:
    static QString program();
};
