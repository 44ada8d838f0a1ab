#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// What a later start sends; the running instance needs nothing more to know what is asked.
const char kComeForward[] = "show\n";

QString canonicalFolder(const QString &programFolder) {
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    const QString path =
        canonical.isEmpty() ? QFileInfo(programFolder).absoluteFilePath() : canonical;
#ifdef Q_OS_WIN
    return path.toLower(); // one folder however its name is cased
#else
    return path;
#endif
}

QString folderHash(const QString &programFolder) {
    const QByteArray digest = QCryptographicHash::hash(canonicalFolder(programFolder).toUtf8(),
                                                       QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(32));
}

} // namespace

SingleInstance::SingleInstance(const QString &programFolder)
    : folder_(programFolder), name_(serverName(programFolder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &programFolder) {
    return QStringLiteral("quorvel-") + folderHash(programFolder);
}

QString SingleInstance::lockPath() const {
    return lock_ ? lockPath_ : QString();
}

bool SingleInstance::tryLock(const QString &path) {
    auto lock = std::make_unique<QLockFile>(path);
    // Only a lock whose process is gone is stale: the running instance holds it for its whole
    // life, however long.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        lock_ = std::move(lock);
        lockPath_ = path;
        return true;
    }
    // Held by another process only where a lock file lies: anything else (a folder of that name,
    // say) leaves no lock to be had at this place.
    lockRefused_ = lock->error() == QLockFile::LockFailedError && QFileInfo(path).isFile();
    return false;
}

bool SingleInstance::claim() {
    const QString inFolder = QDir(folder_).filePath(QStringLiteral("quorvel.lock"));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        QDir().mkpath(runtime); // made already on Linux; elsewhere perhaps not yet
    const QString inRuntime =
        runtime.isEmpty()
            ? QString()
            : QDir(runtime).filePath(QStringLiteral("quorvel-%1.lock").arg(folderHash(folder_)));
    // A running instance that is still starting may not listen yet, and one that is ending lets
    // go of its lock: both are waited for a few seconds at most.
    const QDeadlineTimer deadline(5000);
    for (;;) {
        if (tryLock(inFolder))
            return true;
        if (!lockRefused_) {
            // The program folder cannot hold a lock (read-only): the runtime folder holds it, for
            // this user's starts; where that fails too, the program starts unguarded.
            if (inRuntime.isEmpty() || tryLock(inRuntime) || !lockRefused_)
                return true;
        }
        if (handOver())
            return false;
        if (deadline.hasExpired()) {
            // A live instance writes who it is into its lock at once: a lock that tells nothing
            // was cut short (a crash as it was made, a full disk) and holds nobody.
            if (forgetUnreadableLock(inFolder) && tryLock(inFolder))
                return true;
            return false; // held by a live instance that does not answer: never a second one
        }
        QThread::msleep(50);
    }
}

bool SingleInstance::forgetUnreadableLock(const QString &path) {
    QLockFile lock(path);
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QFileInfo(path).isFile() || lock.getLockInfo(&pid, &host, &application))
        return false;
    return QFile::remove(path);
}

bool SingleInstance::handOver() const {
#ifdef Q_OS_WIN
    // Windows lets only the process the user just started take the foreground; it hands that
    // right on, so the running instance can come to the front rather than flash in the task bar.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(kComeForward);
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent;
}

void SingleInstance::listen(QWidget *window) {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // Left behind by an instance that crashed: this process holds the lock, so none listens.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_))
            return; // later starts wait for an answer in vain, and end
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, window, [this, window] {
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->show();
            window->raise();
            window->activateWindow();
        }
    });
}
