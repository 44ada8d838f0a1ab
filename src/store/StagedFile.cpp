#include "store/StagedFile.h"

#include "store/HeldFile.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX // the system's min and max macros would break what follows
#endif
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Puts the written bytes on the disk itself: QSaveFile::commit() syncs too but ignores a failure,
// and would then put a file in place whose content the disk never took (ENOSPC, EIO). Empty when
// the bytes are on the disk, the system's reason otherwise.
QString syncToDisk(int fd) {
#if defined(Q_OS_WIN)
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle))
        return QString();
    return QStringLiteral("写入磁盘失败，错误代码 %1").arg(GetLastError());
#else
    int result;
    do {
#if defined(Q_OS_LINUX)
        result = ::fdatasync(fd);
#else
        result = ::fsync(fd);
#endif
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
#endif
}

// The rename that put a new file in place lasts through a power cut only once the folder's entry is
// on the disk too. The new content is in place and whole already, and a failure here can at worst
// bring the old file back whole after a crash, so it is not reported.
void syncFolder(const QString &folder) {
#if defined(Q_OS_UNIX)
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder); // a folder cannot be flushed there; the rename is left to the system
#endif
}

} // namespace

StagedFile::StagedFile(const QString &path) : path_(path), file_(new QSaveFile(path)) {}

StagedFile::~StagedFile() = default; // an uncommitted QSaveFile removes what it wrote

void StagedFile::fail(const QString &why) {
    file_->cancelWriting();
    throw StoreError(
        StoreError::Kind::CannotWrite,
        QStringLiteral("无法写入文件 %1（%2）").arg(QDir::toNativeSeparators(path_), why));
}

void StagedFile::open() {
    // Unbuffered, so every failure of the system's write comes back from write() with its cause.
    if (!file_->isOpen() && !file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(file_->errorString());
}

void StagedFile::append(std::string_view text) {
    open();
    // A full disk or a file size limit first cuts a write short without an error; only the next
    // write names the cause ("Unknown error" otherwise).
    const char *rest = text.data();
    qint64 left = static_cast<qint64>(text.size());
    while (left > 0) {
        const qint64 written = file_->write(rest, left);
        if (written <= 0)
            fail(file_->errorString());
        rest += written;
        left -= written;
    }
#if defined(Q_OS_LINUX)
    // A large text goes to the disk while the rest of it is made, so that the flush at the end
    // has little left to wait for. Only a head start: the flush still decides.
    constexpr qint64 kHeadStart = 8 << 20;
    const qint64 written = file_->pos();
    if (written - sentToDisk_ >= kHeadStart) {
        ::sync_file_range(file_->handle(), sentToDisk_, written - sentToDisk_,
                          SYNC_FILE_RANGE_WRITE);
        sentToDisk_ = written;
    }
#endif
}

void StagedFile::finish() {
    open();
    // commit() does not report a failed flush, which would leave the file cut short and the save
    // reported as done; nothing is buffered now, so this only guards that.
    if (!file_->flush())
        fail(file_->errorString());
    const QString unsynced = syncToDisk(file_->handle());
    if (!unsynced.isEmpty())
        fail(unsynced);
}

void StagedFile::write(std::string_view text) {
    append(text);
    finish();
}

void StagedFile::commit() {
    // Held across the rename, the old file is freed later, not inside the save.
    const HeldFile replaced(path_);
    // A failed rename leaves the old file in place and removes the new one.
    if (!file_->commit())
        fail(file_->errorString());
    syncFolder(QFileInfo(path_).absolutePath());
}
