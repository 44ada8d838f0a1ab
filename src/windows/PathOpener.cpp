#include "windows/PathOpener.h"

#include <QDir>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <set>

#if !defined(Q_OS_WIN)
namespace {

// Never destroyed: an opener still running when the program ends is left to run.
std::set<QProcess *> &runningOpeners() {
    static auto *running = new std::set<QProcess *>;
    return *running;
}

void forget(QProcess *process) {
    runningOpeners().erase(process);
    process->deleteLater();
}

} // namespace
#endif

QString PathOpener::program() {
#if defined(Q_OS_WIN)
    return QStringLiteral("explorer.exe");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

bool PathOpener::start(const QString &path) {
    return QProcess::startDetached(program(), QStringList{argumentFor(path)});
}

void PathOpener::open(const QString &path, QObject *receiver, std::function<void(bool)> done) {
#if defined(Q_OS_WIN)
    const bool started = start(path);
    QMetaObject::invokeMethod(
        receiver, [done = std::move(done), started] { done(started); }, Qt::QueuedConnection);
#else
    // Not the receiver's child: a window closed meanwhile, or the program ending, must not end the
    // opener (nor the application it may be running in the foreground). Each process object is
    // held among the running ones and goes once it ended.
    auto *process = new QProcess;
    runningOpeners().insert(process);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, receiver,
                     [done](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             done(false);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             forget(process);
                     });
    QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), receiver,
                     [done](int code, QProcess::ExitStatus status) {
                         done(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
                     [process] { forget(process); });
    process->start(program(), QStringList{argumentFor(path)});
#endif
}

QString PathOpener::argumentFor(const QString &path) {
#if defined(Q_OS_WIN)
    // Explorer knows no separator but "\\" and reads an argument that starts with "/" as one of
    // its switches; it has no options that start with "-".
    return QDir::toNativeSeparators(path);
#else
    // A path that starts with "-" would otherwise be read as an option of the opener.
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
#endif
}
