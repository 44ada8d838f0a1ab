#include "store/JsonData.h"

#include "store/BackgroundJob.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"
#include "json/JsonError.h"
#include "json/JsonParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <mutex>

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

[[noreturn]] void failedReading(const QIODevice &device, const QString &path) {
    throw StoreError(
        StoreError::Kind::Unreadable,
        QStringLiteral("无法读取文件 %1（%2）").arg(nativeName(path), device.errorString()));
}

bool failed(const QIODevice &device) {
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    return file && file->error() != QFileDevice::NoError;
}

QByteArray readRest(QIODevice &device, const QString &path) {
    QByteArray bytes = device.readAll();
    if (failed(device))
        failedReading(device, path);
    return bytes;
}

// Reads up to `size` bytes, fewer only at the end; -1 when the read fails.
qint64 readFully(QIODevice &device, char *into, qint64 size) {
    qint64 got = 0;
    while (got < size) {
        const qint64 n = device.read(into + got, size - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// Whether the device holds exactly what `known` was taken of. Its pieces are hashed on two threads
// (the second a job of the pool),
// each reading its piece a part at a time (the device is read by one at a time), so that a compare
// holds half a megabyte rather than two pieces.
bool holdsExactly(QIODevice &device, const QString &path, const Fingerprint &known) {
    if (!known.known() || device.size() != known.size())
        return false;
    constexpr qint64 kPart = 256 << 10;
    const std::size_t count = known.pieceCount();
    std::mutex reading;
    std::size_t next = 0;
    bool differs = false;
    bool readFailed = false;
    // Reads `size` bytes at `at` into `into`; false (and the compare over) when it cannot.
    auto read = [&](qint64 at, char *into, qint64 size) {
        const std::lock_guard<std::mutex> lock(reading);
        if (differs)
            return false;
        const qint64 got = device.seek(at) ? readFully(device, into, size) : -1;
        readFailed = got < 0;
        differs = got != size; // cut short while being read, or unreadable
        return !differs;
    };
    auto compare = [&] {
        QByteArray part(static_cast<int>(kPart), Qt::Uninitialized);
        PieceHash hash;
        for (;;) {
            std::size_t index;
            {
                const std::lock_guard<std::mutex> lock(reading);
                if (differs || next == count)
                    return;
                index = next++;
            }
            const qint64 start = qint64(index * Fingerprint::kPiece);
            const qint64 end = std::min(start + qint64(Fingerprint::kPiece), known.size());
            for (qint64 at = start; at < end; at += kPart) {
                const qint64 size = std::min(kPart, end - at);
                if (!read(at, part.data(), size))
                    return;
                hash.add(std::string_view(part.constData(), std::size_t(size)));
            }
            if (hash.take() != known.piece(index)) {
                const std::lock_guard<std::mutex> lock(reading);
                differs = true;
                return;
            }
        }
    };
    std::optional<BackgroundJob<void>> second;
    if (count > 1)
        second.emplace(compare);
    compare();
    if (second)
        second->take();
    if (readFailed)
        failedReading(device, path);
    char more;
    // Not grown since its size was taken.
    return !differs && device.seek(known.size()) && device.read(&more, 1) == 0;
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

QFile &JsonData::openForReading(QFile &file) {
    if (!file.exists())
        throw StoreError(StoreError::Kind::Missing,
                         QStringLiteral("找不到文件 %1").arg(nativeName(file.fileName())));
    if (!file.open(QIODevice::ReadOnly))
        failedReading(file, file.fileName());
    return file;
}

QByteArray JsonData::readBytes(const QString &path) {
    QFile file(path);
    return readRest(openForReading(file), path);
}

QByteArray JsonData::readAll(QIODevice &device, const QString &path) {
    if (!device.seek(0))
        failedReading(device, path);
    return readRest(device, path);
}

std::optional<QByteArray> JsonData::readIfChanged(QIODevice &device, const QString &path,
                                                  const Fingerprint &known) {
    if (holdsExactly(device, path, known))
        return std::nullopt;
    return readAll(device, path);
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

FileSnapshot::FileSnapshot(const QString &path) : path_(path), held_(path) {
    if (held_.file())
        return;
    copy_ = JsonData::readBytes(path);
    copyDevice_.setBuffer(&copy_);
    copyDevice_.open(QIODevice::ReadOnly);
}

FileSnapshot::~FileSnapshot() = default;

QIODevice &FileSnapshot::device() {
    if (QFile *held = held_.file())
        return *held;
    return copyDevice_;
}

QByteArray FileSnapshot::readAll() {
    return JsonData::readAll(device(), path_);
}

bool JsonData::holdsNoValue(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        failedReading(file, path);
    // A blank file is rare and small: a page at a time finds the first other byte at once.
    constexpr std::size_t kBlankCheckPiece = 4096;
    char piece[kBlankCheckPiece];
    for (;;) {
        const qint64 got = file.read(piece, sizeof piece);
        if (got < 0)
            failedReading(file, path);
        if (got == 0)
            return true;
        if (!isBlank(std::string_view(piece, std::size_t(got))))
            return false;
    }
}

JsonValue JsonData::readFile(const QString &path) {
    return parseFile(path, readBytes(path));
}

JsonValue JsonData::parseFile(const QString &path, const QByteArray &bytes,
                              const ParseOptions &options) {
    try {
        return parseJson(bytesView(bytes), options);
    } catch (const jsonq::JsonError &e) {
        const StoreError why = StoreError::fromJson(e);
        throw StoreError(why.kind(),
                         QStringLiteral("文件 %1：%2").arg(nativeName(path), why.reason()));
    }
}

StagedFile::StagedFile(const QString &path) : path_(path), file_(new QSaveFile(path)) {}

StagedFile::~StagedFile() = default; // an uncommitted QSaveFile removes what it wrote

void StagedFile::fail(const QString &why) {
    file_->cancelWriting();
    throw StoreError(StoreError::Kind::CannotWrite,
                     QStringLiteral("无法写入文件 %1（%2）").arg(nativeName(path_), why));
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
