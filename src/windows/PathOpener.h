#pragma once

#include <QString>

// Hands one path to the system: a folder opens in the file browser, a file in its default
// application. The path is passed as one argument, never through a shell.
class PathOpener {
public:
    // True when the browser or opener could be started; what it does with the path is its own
    // business (the desktop opener reports a missing path only to the user).
    static bool open(const QString &path);
    // The one argument the opener is given for `path`: the same path, in a form it cannot take
    // for anything else.
    static QString argumentFor(const QString &path);
};
