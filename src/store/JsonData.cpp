/*
 * Reads whole files into bytes, turns the bytes into JSON values, and writes text back through a
 * StagedFile. Bytes come from an opened device by way of readRest(), and parseFile() makes the
 * value from them, so read and parse failures both surface as StoreErrors naming the file.
 * readIfChanged() first holds the device against a fingerprint and reads it whole when the two
 * differ. That compare shares one device, one piece counter and its result flags between up to two
 * threads, under one mutex.
 */
#include "store/JsonData.h"

#include "store/BackgroundJob.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"
#include "json/JsonError.h"
#include "json/JsonParser.h"

#include "store/StagedFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <mutex>
#include <optional>

using namespace tagstore;
using jsonq::isBlank;
using jsonq::JsonValue;
using jsonq::ParseOptions;

namespace {

QString nativeName(const QString &path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void failedReading(const QIODevice &device, const QString &path) {
    throw StoreError(
        StoreError::Kind::Unreadable,
        QStringLiteral("无法读取文件 %1（%2）").arg(nativeName(path), device.errorString()));
}

// readAll() returns bytes and no error, so the device is asked afterwards. A device that is not a
// QFileDevice has no such state and counts as not failed.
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
        // One read may bring fewer bytes than asked for, so the next goes on behind what has
        // arrived.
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
    // Another length settles the matter without reading a byte. An unknown fingerprint matches
    // nothing, which makes readIfChanged() read the file.
    if (!known.known() || device.size() != known.size())
        return false;
    constexpr qint64 kPart = 256 << 10;
    const std::size_t count = known.pieceCount();
    // Guards the device's position as well as the three variables below.
    std::mutex reading;
    std::size_t next = 0;
    bool differs = false;
    bool readFailed = false;
    // Reads `size` bytes at `at` into `into`; false (and the compare over) when it cannot.
    auto read = [&](qint64 at, char *into, qint64 size) {
        // Seek and read share one lock, or the other thread could move the position between them.
        const std::lock_guard<std::mutex> lock(reading);
        if (differs)
            return false;
        const qint64 got = device.seek(at) ? readFully(device, into, size) : -1;
        // Once `differs` is set nothing more is read, so a later read cannot clear this flag.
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
                // Claimed under the lock, so no piece is hashed twice.
                index = next++;
            }
            const qint64 start = qint64(index * Fingerprint::kPiece);
            // The last piece may be short. A span of 600 KiB is read in parts of 256, 256 and 88
            // KiB.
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
    // Declared after the locals that `compare` captures by reference, so it is destroyed, and its
    // job waited for, before they go, even when compare() throws here.
    std::optional<BackgroundJob<void>> second;
    if (count > 1)
        second.emplace(compare);
    compare();
    if (second)
        second->take();
    // Thrown once both threads are done with the device; a failed read is an error, not a changed
    // file.
    if (readFailed)
        failedReading(device, path);
    // Zero bytes read means the end. One more byte, or -1 for a failure, counts as changed, and
    // the caller then reads the whole file.
    char more;
    // Not grown since its size was taken.
    return !differs && device.seek(known.size()) && device.read(&more, 1) == 0;
}

} // namespace

QFile &JsonData::openForReading(QFile &file) {
    // Asked before opening, so that an absent file is told apart from one that cannot be opened.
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
    // A compare leaves the position wherever its last read ended, and QIODevice::readAll() starts
    // from the current position.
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

bool JsonData::holdsNoValue(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        failedReading(file, path);
    // A blank file is rare and small: a page at a time finds the first other byte at once.
    constexpr std::size_t kBlankCheckPiece = 4096;
    char piece[kBlankCheckPiece];
    // With 5000 blanks the reads bring 4096 and 904 bytes, then 0, which gives true. An empty file
    // gets 0 at once.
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

JsonValue JsonData::parseFile(const QString &path, const QByteArray &bytes,
                              const ParseOptions &options) {
    try {
        return parseJson(bytesView(bytes), options);
    } catch (const jsonq::JsonError &e) {
        // The kind is kept and only the text gains the file's name, so callers can still branch on
        // the kind. Exceptions other than JsonError pass through as they are.
        const StoreError why = StoreError::fromJson(e);
        throw StoreError(why.kind(),
                         QStringLiteral("文件 %1：%2").arg(nativeName(path), why.reason()));
    }
}

void JsonData::writeFile(const QString &path, std::string_view text) {
    StagedFile file(path);
    // When this throws, commit() is not reached and the old file stays in place.
    file.write(text);
    file.commit();
}

JsonValue JsonData::read_data() {
    const QString path = ProgramPaths::json_path();
    return parseFile(path, readBytes(path));
}
void JsonData::write_data(std::string_view text) {
    writeFile(ProgramPaths::json_path(), text);
}
JsonValue JsonData::read_path() {
    const QString path = ProgramPaths::file_path();
    return parseFile(path, readBytes(path));
}
void JsonData::write_path(std::string_view text) {
    writeFile(ProgramPaths::file_path(), text);
}

const std::string &JsonData::emptyTagDocument() {
    // All four members are present though empty, because a lookup such as splitListing()'s of
    // `file` throws BadShape on a missing one.
    static const std::string text = R"({"mark_all": [], "file_all": [], "mark": {}, "file": {}})";
    return text;
}

const std::string &JsonData::emptyPathDocument() {
    static const std::string text = "{}";
    return text;
}
