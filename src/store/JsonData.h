#pragma once

#include "store/Fingerprint.h"
#include "json/JsonParser.h"
#include "json/JsonValue.h"
#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

// The bytes of a byte array, without copying them.
inline std::string_view bytesView(const QByteArray &bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The two data files, read and written whole: the four operations on them (read_data, write_data,
// read_path, write_path), and the file steps every read and save of the store is made of. No
// state; never instantiated. Every failure is thrown as a StoreError with a reason; the calling
// window decides what the user sees.
class JsonData {
public:
    static jsonq::JsonValue read_data();
    static void write_data(std::string_view text);
    static jsonq::JsonValue read_path();
    static void write_path(std::string_view text);

    // The two halves of a read: the file's bytes, and the document they hold (errors name the
    // file).
    static QByteArray readBytes(const QString &path);
    // parseJson() of the bytes, its errors naming the file.
    static jsonq::JsonValue parseFile(const QString &path, const QByteArray &bytes,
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
