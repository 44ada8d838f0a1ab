#pragma once

#include "store/Fingerprint.h"
#include "json/JsonParser.h"
#include "json/JsonValue.h"
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QSaveFile;

// The bytes of a byte array, without copying them.
inline std::string_view bytesView(const QByteArray &bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A new content for a file, written beside it and flushed to the disk by write(), put in place by
// commit(). Dropped before commit() it leaves the file as it was, so two files can both be on the
// disk before either replaces its old one. write(), append() and finish() may run on another thread
// than the rest, while nothing else uses the object. Every failure throws StoreError (CannotWrite).
class StagedFile {
public:
    explicit StagedFile(const QString &path);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    void write(std::string_view text);
    // write() in parts: the text in any number of appends, then its flush.
    void append(std::string_view text);
    void finish();
    void commit();

private:
    [[noreturn]] void fail(const QString &why);
    void open();

    QString path_;
    std::unique_ptr<QSaveFile> file_;
    qint64 sentToDisk_ = 0; // the bytes before this are on their way to the disk
};

// A file held open as it is now. Once a save has replaced it, its old content stays readable
// through file(), until this closes it. Only where a file held open can still be replaced (Linux);
// elsewhere nothing is held, and file() is null.
class HeldFile {
public:
    explicit HeldFile(const QString &path);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    QFile *file() { return file_.isOpen() ? &file_ : nullptr; }

private:
    QFile file_;
    int fd_ = -1;
};

// A file's content as it is now, still readable after a save has replaced the file: held open
// where that is possible (Linux), copied into memory elsewhere. Throws StoreError as a read does.
class FileSnapshot {
public:
    explicit FileSnapshot(const QString &path);
    ~FileSnapshot();
    FileSnapshot(const FileSnapshot &) = delete;
    FileSnapshot &operator=(const FileSnapshot &) = delete;

    // The content, to be read from its start.
    QIODevice &device();
    // The whole content. Throws StoreError (Unreadable).
    QByteArray readAll();

private:
    QString path_;
    HeldFile held_;
    QByteArray copy_;
    QBuffer copyDevice_;
};

// The two data files, read and written whole. Every failure is thrown as a StoreError with a
// reason; the calling window decides what the user sees.
class JsonData {
public:
    static tagstore::JsonValue read_data();
    static void write_data(std::string_view text);
    static tagstore::JsonValue read_path();
    static void write_path(std::string_view text);

    static tagstore::JsonValue readFile(const QString &path);
    // The two halves of readFile: the file's bytes, and the document they hold (errors name the
    // file).
    static QByteArray readBytes(const QString &path);
    // parseJson() of the bytes, its errors naming the file.
    static tagstore::JsonValue parseFile(const QString &path, const QByteArray &bytes,
                                         const jsonq::ParseOptions &options = {});
    // The content of `device` (a file opened by openForReading(), or a snapshot), read from its
    // start, when it is not what `known` was taken of; nothing when it is. The content is compared
    // piece by piece, so an unchanged file is never held in memory. `path` names it in errors,
    // thrown as readBytes throws them.
    static std::optional<QByteArray> readIfChanged(QIODevice &device, const QString &path,
                                                   const Fingerprint &known);
    // The whole content of `device`, read from its start.
    static QByteArray readAll(QIODevice &device, const QString &path);
    // Opens `file` for reading. Throws StoreError (Missing, Unreadable).
    static QFile &openForReading(QFile &file);
    // Replaces the file's content atomically: a crash, a kill or a full disk leaves the old file.
    static void writeFile(const QString &path, std::string_view text);
    // Whether the file is missing or holds nothing but white space, read only as far as its first
    // other byte. Throws StoreError (Unreadable) when it exists but cannot be read.
    static bool holdsNoValue(const QString &path);

    // The empty tag document and the empty path document in their stored form.
    static const std::string &emptyTagDocument();
    static const std::string &emptyPathDocument();
};
