/*
 * Puts this program's own fdatasync, fsync and rename before the system's and lets a test's rule
 * decide whether each call fails. A call first asks the rule, if one is set; a nonzero answer is
 * counted and becomes errno with a result of -1, and zero passes the call to the kernel. Rules and
 * counters are one state for the whole process, so a rule stays in force until it is replaced or
 * cleared. Only the counters are atomic, so rules are to be set or cleared while no save is
 * running.
 */
#include "DiskFaults.h"

#include <QtGlobal>
#include <atomic>
#include <memory>

namespace {

// The two data files of one save are flushed on two threads at once.
struct Faults {
    DiskFaults::FlushRule flushRule;
    DiskFaults::RenameRule renameRule;
    std::atomic<int> failedFlushes{0};
    std::atomic<int> failedRenames{0};
};

// Built at the first call, so a rename made while other static objects are still being set up
// finds it ready.
Faults &faults() {
    static Faults f;
    return f;
}

} // namespace

void DiskFaults::failFlushes(FlushRule rule) {
    faults().flushRule = std::move(rule);
}
void DiskFaults::failRenames(RenameRule rule) {
    faults().renameRule = std::move(rule);
}
// An empty rule lets everything through. The counts go back to zero as well, so read them before
// clearing.
void DiskFaults::clear() {
    Faults &f = faults();
    f.flushRule = nullptr;
    f.renameRule = nullptr;
    f.failedFlushes = 0;
    f.failedRenames = 0;
}
// Sets the flush rule or the rename rule and leaves the other as it was. None sets nothing and
// does not lift an earlier fault.
void DiskFaults::failSaves(Save fault, int error) {
    // Shared, because the lambdas below are copied into the stored rule and outlive this call;
    // every copy must see the same flag.
    auto pathFailed = std::make_shared<std::atomic<bool>>(false);
    const bool thenTags =
        fault == Save::PathFlushThenTagFlush || fault == Save::PathRenameThenTagRename;
    const bool pathFails = fault == Save::PathFlush || fault == Save::PathRename || thenTags;
    const bool tagFails = fault == Save::TagFlush || fault == Save::TagRename;
    // With PathFlushThenTagFlush, a tag flush passes while the flag is false, the path flush then
    // fails and sets it, and the next tag flush fails.
    auto fails = [=](bool tagDocument) {
        if (tagDocument)
            return tagFails || (thenTags && *pathFailed);
        if (pathFails)
            *pathFailed = true;
        return pathFails;
    };
    switch (fault) {
    case Save::None:
        break;
    case Save::TagFlush:
    case Save::PathFlush:
    case Save::PathFlushThenTagFlush:
        failFlushes([=](const QByteArray &content) {
            return fails(content.contains("\"mark_all\"")) ? error : 0;
        });
        break;
    case Save::TagRename:
    case Save::PathRename:
    case Save::PathRenameThenTagRename:
        failRenames([=](const QByteArray &target) {
            return fails(target.endsWith("data.json")) ? error : 0;
        });
        break;
    }
}

int DiskFaults::failedFlushes() {
    return faults().failedFlushes;
}
int DiskFaults::failedRenames() {
    return faults().failedRenames;
}

#ifdef Q_OS_LINUX

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

bool DiskFaults::available() {
    return true;
}

namespace {

QByteArray contentOf(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size < 0)
        return QByteArray();
    QByteArray bytes(static_cast<int>(info.st_size), Qt::Uninitialized);
    // Reads from offset 0 without moving the file position, which the code writing the file may
    // still rely on. A failed read gives empty bytes.
    const ssize_t got = pread(fd, bytes.data(), static_cast<size_t>(bytes.size()), 0);
    bytes.resize(got < 0 ? 0 : static_cast<int>(got));
    return bytes;
}

bool isRegularFile(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Zero when the flush may go through; otherwise it has failed with errno set. Only files have a
// content to judge: a folder's flush (after a rename) always goes through.
int injectedFlushFailure(int fd) {
    Faults &f = faults();
    if (!f.flushRule || !isRegularFile(fd))
        return 0;
    const int error = f.flushRule(contentOf(fd));
    if (error == 0)
        return 0;
    ++f.failedFlushes;
    errno = error;
    return -1;
}

} // namespace

extern "C" int fdatasync(int fd) {
    if (injectedFlushFailure(fd) != 0)
        return -1;
    // Goes straight to the kernel: calling fdatasync by name would come back to this function.
    return static_cast<int>(syscall(SYS_fdatasync, fd));
}

extern "C" int fsync(int fd) {
    if (injectedFlushFailure(fd) != 0)
        return -1;
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int rename(const char *from, const char *to) {
    Faults &f = faults();
    if (const int error = f.renameRule ? f.renameRule(QByteArray(to)) : 0) {
        ++f.failedRenames;
        errno = error;
        return -1;
    }
#ifdef SYS_rename
    return static_cast<int>(syscall(SYS_rename, from, to));
#else
    // For systems without a rename call of their own; AT_FDCWD resolves relative paths as rename
    // does.
    return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
#endif
}

#else

// Rules can still be set here, but nothing asks them, so a test has to check this first.
bool DiskFaults::available() {
    return false;
}

#endif
