#include "store/ChangeWatch.h"

#include <QFileInfo>
#include <utility>

namespace {
// Long enough for a program writing a file in steps to be seen as one change, short enough that a
// user who goes back to the program after another one saved finds the new content already read.
constexpr int kQuietForMs = 300;
} // namespace

ChangeWatch::ChangeWatch(QString path, std::function<void()> changed)
    : path_(std::move(path)), changed_(std::move(changed)) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietForMs);
    QObject::connect(&quiet_, &QTimer::timeout, &watcher_, [this] {
        watchFile();
        changed_();
    });
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &watcher_, [this] { noticed(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_,
                     [this] { noticed(); });
    const QFileInfo file(path_);
    watcher_.addPath(file.absolutePath());
    watchFile();
}

void ChangeWatch::noticed() {
    watchFile();
    quiet_.start();
}

void ChangeWatch::watchFile() {
    // A file replaced, or removed and made again, is watched anew.
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_))
        watcher_.addPath(path_);
}
