#pragma once

#include "store/HeldFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>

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
