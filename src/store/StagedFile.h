#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <string_view>

class QSaveFile;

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
