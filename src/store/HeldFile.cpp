#include "store/HeldFile.h"

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#endif

HeldFile::HeldFile(const QString &path) : file_(path) {
#if defined(Q_OS_LINUX)
    // Opened here rather than by the QFile, so that the last close can go to a thread of its own.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) ||
                     !file_.open(fd_, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))) {
        ::close(fd_);
        fd_ = -1;
    }
#endif
}

HeldFile::~HeldFile() {
#if defined(Q_OS_LINUX)
    // Closing the last hold on a replaced file frees its blocks and cached pages there and then
    // (60 ms for 160 MB), which a large file leaves to a thread of its own. The program's one
    // thread nobody waits for, and no BackgroundJob, which is waited for by design: the close
    // touches nothing but the handle, whose close the system finishes should the program end
    // first, and a save must not wait for it.
    constexpr qint64 kClosedAsideFrom = 4 << 20;
    if (fd_ < 0)
        return;
    const qint64 size = file_.size();
    file_.close(); // leaves the handle open
    if (size >= kClosedAsideFrom)
        std::thread([fd = fd_] { ::close(fd); }).detach();
    else
        ::close(fd_);
#endif
}
