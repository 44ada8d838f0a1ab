#pragma once

#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

// One running program per program folder: two would each save over the other's work. The first
// start holds a lock and listens; a later start from the same folder hands over to it, which
// brings its main window forward, and ends. A program folder elsewhere (a portable copy) has a
// lock and a name of its own.
class SingleInstance {
public:
    explicit SingleInstance(const QString &programFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Takes the lock, needing no application object: true when this process is now the folder's
    // one instance. Otherwise the running instance has been told to come forward (false). The
    // lock of a process that ended without letting go of it (a crash, kill -9) is taken over at
    // once. Where no lock can be had at all (no writable folder for it), true: the program still
    // starts.
    bool claim();
    // Once the application object is made: a later start brings `window` forward, raised and
    // active. Only after claim() returned true.
    void listen(QWidget *window);

    // The lock: in the program folder, or in the user's runtime folder where the program folder
    // cannot hold it (read-only); empty when neither could.
    QString lockPath() const;
    // The name the running instance listens under, made from the program folder's canonical path.
    static QString serverName(const QString &programFolder);

private:
    bool tryLock(const QString &path);
    bool handOver() const;
    // Removes a lock file at `path` that names no process; true when it did.
    static bool forgetUnreadableLock(const QString &path);

    QString folder_;
    QString name_;
    QString lockPath_;
    // Whether the last lock tried is held by another process, rather than impossible to make.
    bool lockRefused_ = false;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};
