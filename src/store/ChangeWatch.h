#pragma once

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>
#include <functional>

// Tells when a file may have been changed by someone else. The file and its folder are both
// watched: a save that replaces the file (as every careful program saves) ends a watch of the file
// alone, and a file written in place is not seen through its folder. `changed` is called on this
// thread once the two have been quiet for a moment, so that a file written in many steps is told
// of once, when it is whole. The program's own saves are told of too.
class ChangeWatch {
public:
    ChangeWatch(QString path, std::function<void()> changed);
    ChangeWatch(const ChangeWatch &) = delete;
    ChangeWatch &operator=(const ChangeWatch &) = delete;

    // For work to be told back here while the watch lasts.
    QObject *context() { return &watcher_; }
    // Whether a change was noticed and is not told yet.
    bool waiting() const { return quiet_.isActive(); }

private:
    void noticed();
    void watchFile();

    QString path_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer quiet_;
};
