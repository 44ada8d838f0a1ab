#include "JsonData.h"

#include "JsonParser.h"
#include "ProgramPaths.h"
#include "StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX // std::min below, not the macro
#endif
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#endif

using namespace tagstore;

namespace {

QString nativeName(const QString &path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void failedReading(const QFile &file) {
    throw StoreError(StoreError::Kind::Unreadable,
                     QStringLiteral("无法读取文件 %1（%2）")
                         .arg(nativeName(file.fileName()), file.errorString()));
}

QFile &openForReading(QFile &file) {
    if (!file.exists())
        throw StoreError(StoreError::Kind::Missing,
                         QStringLiteral("找不到文件 %1").arg(nativeName(file.fileName())));
    if (!file.open(QIODevice::ReadOnly))
        failedReading(file);
    return file;
}

QByteArray readRest(QFile &file) {
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        failedReading(file);
    return bytes;
}

// Whether the file, read from its start, holds exactly `known`.
bool sameBytes(QFile &file, std::string_view known) {
    const qint64 size = static_cast<qint64>(known.size());
    if (file.size() != size)
        return false;
    constexpr qint64 kPiece = 1 << 20;
    QByteArray piece(static_cast<int>(kPiece), Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const qint64 got = file.read(piece.data(), std::min(kPiece, size - at));
        if (got < 0)
            failedReading(file);
        if (got == 0 || std::memcmp(piece.constData(), known.data() + at, size_t(got)) != 0)
            return false; // cut short while being read, or changed
        at += got;
    }
    return file.read(piece.data(), 1) == 0; // not grown since its size was taken
}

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

QByteArray JsonData::readBytes(const QString &path) {
    QFile file(path);
    return readRest(openForReading(file));
}

std::optional<QByteArray> JsonData::readIfChanged(const QString &path, std::string_view known) {
    QFile file(path);
    if (sameBytes(openForReading(file), known))
        return std::nullopt;
    if (!file.seek(0))
        failedReading(file);
    return readRest(file);
}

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
    // (60 ms for 160 MB), which a large file leaves to a thread of its own.
    constexpr qint64 kWorthAThread = 4 << 20;
    if (fd_ < 0)
        return;
    const qint64 size = file_.size();
    file_.close(); // leaves the handle open
    if (size >= kWorthAThread)
        std::thread([fd = fd_] { ::close(fd); }).detach();
    else
        ::close(fd_);
#endif
}

bool HeldFile::holds(std::string_view bytes) const {
    try {
        return file_.isOpen() && file_.seek(0) && sameBytes(file_, bytes);
    } catch (const StoreError &) {
        return false; // unreadable: nothing to put back from
    }
}

QByteArray HeldFile::readAll() const {
    if (!file_.isOpen() || !file_.seek(0))
        failedReading(file_);
    return readRest(file_);
}

bool JsonData::holdsNoValue(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        failedReading(file);
    char piece[4096];
    for (;;) {
        const qint64 got = file.read(piece, sizeof piece);
        if (got < 0)
            failedReading(file);
        if (got == 0)
            return true;
        if (!isBlank(std::string_view(piece, std::size_t(got))))
            return false;
    }
}

JsonValue JsonData::readFile(const QString &path) {
    return parseFile(path, readBytes(path));
}

JsonValue JsonData::parseFile(const QString &path, const QByteArray &bytes) {
    try {
        return parseJson(bytesView(bytes));
    } catch (const StoreError &e) {
        throw StoreError(e.kind(), QStringLiteral("文件 %1：%2").arg(nativeName(path), e.reason()));
    }
}

StagedFile::StagedFile(const QString &path) : path_(path), file_(new QSaveFile(path)) {}

StagedFile::~StagedFile() = default; // an uncommitted QSaveFile removes what it wrote

void StagedFile::fail(const QString &why) {
    file_->cancelWriting();
    throw StoreError(StoreError::Kind::CannotWrite,
                     QStringLiteral("无法写入文件 %1（%2）").arg(nativeName(path_), why));
}

void StagedFile::write(std::string_view text) {
    // Unbuffered, so every failure of the system's write comes back from write() with its cause.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(file_->errorString());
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
    // commit() does not report a failed flush, which would leave the file cut short and the save
    // reported as done; nothing is buffered now, so this only guards that.
    if (!file_->flush())
        fail(file_->errorString());
    const QString unsynced = syncToDisk(file_->handle());
    if (!unsynced.isEmpty())
        fail(unsynced);
}

void StagedFile::commit() {
    // Held across the rename, the old file is freed later, not inside the save.
    const HeldFile replaced(path_);
    // A failed rename leaves the old file in place and removes the new one.
    if (!file_->commit())
        fail(file_->errorString());
    syncFolder(QFileInfo(path_).absolutePath());
}

void JsonData::writeFile(const QString &path, std::string_view text) {
    StagedFile file(path);
    file.write(text);
    file.commit();
}

JsonValue JsonData::read_data() {
    return readFile(ProgramPaths::json_path());
}
void JsonData::write_data(std::string_view text) {
    writeFile(ProgramPaths::json_path(), text);
}
JsonValue JsonData::read_path() {
    return readFile(ProgramPaths::file_path());
}
void JsonData::write_path(std::string_view text) {
    writeFile(ProgramPaths::file_path(), text);
}

const std::string &JsonData::emptyTagDocument() {
    static const std::string text = R"({"mark_all": [], "file_all": [], "mark": {}, "file": {}})";
    return text;
}

const std::string &JsonData::emptyPathDocument() {
    static const std::string text = "{}";
    return text;
}
