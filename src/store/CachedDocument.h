#pragma once

#include "store/BackgroundJob.h"
#include "store/ChangeWatch.h"
#include "store/FileSnapshot.h"
#include "store/Fingerprint.h"
#include "store/StagedFile.h"
#include "json/JsonParser.h"
#include "json/JsonValue.h"

#include "store/StoreError.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// One data file as the program last read it. Every read still reads the whole file, so a change
// made by anyone is seen at once; only the parse is skipped while the file holds what the
// document was parsed from (or written as), which its fingerprint tells. A window that reads the
// tag document at every click then pays for reading and hashing 16 MB, not for parsing them, and
// no copy of the file is kept. The windows share one per data file (of()),
// so a document parsed at start-up or by one window serves every other.
class CachedDocument {
public:
    explicit CachedDocument(QString path);
    ~CachedDocument();
    CachedDocument(const CachedDocument &) = delete;
    CachedDocument &operator=(const CachedDocument &) = delete;

    const QString &path() const { return path_; }

    // The program's one document for the file at `path`, made on first use and kept for the whole
    // run. GUI thread only.
    static std::shared_ptr<CachedDocument> of(const QString &path);
    // Drops every shared document (the memory of a store no longer used); a window holding one
    // keeps it to itself.
    static void releaseAll();

    // The document the file holds now. Throws StoreError; the reference lasts until the next call.
    const jsonq::JsonValue &read();

    // A change to the document the file holds now, stored with write(). Until write() succeeds the
    // cached document is in doubt, so an edit dropped without it (an exception) forgets it.
    class Edit {
    public:
        // Reads the file, or, given one, the snapshot of it that will put it back.
        explicit Edit(CachedDocument &owner, FileSnapshot *source = nullptr);
        // An edit of the document readTogether() has just read, not reading it again.
        struct JustRead {};
        Edit(CachedDocument &owner, JustRead);
        ~Edit();
        Edit(const Edit &) = delete;
        Edit &operator=(const Edit &) = delete;

        jsonq::JsonValue &doc() { return *owner_.doc_; }
        // Writes the document in the stored form. Throws StoreError.
        void write();
        // write() in two steps, for saving two documents together: stage() writes the stored
        // form beside the file as it is made, and flushes it (on any thread, while nothing else
        // uses this document); commit() puts it in place. Both throw StoreError.
        void stage();
        void commit();

    private:
        CachedDocument &owner_;
        bool written_ = false;
        // Made here, on the thread that owns the edit, as its file object may not be made on
        // the thread that stages.
        std::unique_ptr<StagedFile> staged_;
        Fingerprint stagedSum_;
    };

    // Reads, applies `rule` and writes: the whole of a one-document save.
    template <typename Rule> void change(Rule &&rule) {
        Edit edit(*this);
        rule(edit.doc());
        edit.write();
    }

    void forget();

    // Builds the lookup indexes that the parse left to the first lookup (the tag document's
    // start-up parse leaves the one of `file`, so that the first window does not wait for it) on a
    // worker, for a moment the program is idle. A lookup meanwhile does not wait for it, and a
    // change to the document, or its next parse, stops it. GUI thread.
    void prepareLookupsInBackground();

    // Follows the file from now on: when someone else changes it, its new content is read and
    // parsed on a worker while the program is idle, so that the next window or save finds it
    // parsed instead of parsing it while the user waits. Reads go on checking the file as before,
    // so nothing depends on the change being seen. GUI thread, which must run an event loop.
    void followOutsideChanges();
    // Whether a change seen is still being read ahead, or waits for the event loop to be taken.
    bool readingAhead() const;
    // The document as last parsed, without a look at the file; null when none is held.
    const jsonq::JsonValue *held() const { return doc_ ? &*doc_ : nullptr; }

    // read() of two documents at once, `first` from `firstSource` where given: a file another
    // program rewrote is parsed beside the other one, on a worker (BackgroundJob), rather than
    // after it. When either read fails, both documents are forgotten, as two edits would forget
    // them, and the first failure (that of `first` where both fail) is thrown.
    static void readTogether(CachedDocument &first, FileSnapshot *firstSource,
                             CachedDocument &second);

private:
    friend class StartupRead;
    // What the file's size and time said when the program last wrote it or read it ahead: a
    // change noticed that leaves them alone is the program's own save.
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
        static Stamp of(const QString &path);
        bool operator==(const Stamp &other) const {
            return size == other.size && modified == other.modified;
        }
    };
    struct Loaded {
        std::optional<jsonq::JsonValue> doc;
        Fingerprint sum;
        Stamp stamp; // read ahead only
        std::optional<StoreError> failure;
    };
    // Parses `bytes` and takes their fingerprint, on the parse's second thread where it has one.
    static Loaded parseAndFingerprint(const QString &path, const QByteArray &bytes,
                                      jsonq::ParseOptions options = {});
    const jsonq::JsonValue &readFrom(QIODevice &device);
    // Takes the document of the read StartupRead began, or of a read ahead, waiting for it if it
    // is still running.
    void adoptBackgroundRead();
    // Background parses take turns: two at once hold both texts and both parsers' tables.
    static std::mutex &parseTurn();
    // Reads the file ahead when it no longer seems to be what the document was made from.
    void readAhead();
    // Frees the document on a worker: at a million files that takes a fifth of a second.
    void dropDocument();

    // Gives the document the indexes prepareLookupsInBackground() has made, if it is done, or
    // else, with `stop`, gives them up; before anything but a lookup touches the document.
    void settleLookups(bool stop);

    QString path_;
    // What the file held when the document was parsed from it or written to it.
    Fingerprint sum_;
    std::optional<jsonq::JsonValue> doc_;
    // StartupRead's read of the file, or a read ahead, until the document is taken from it; then
    // why start-up's failed, until start-up has told it.
    std::unique_ptr<tagstore::BackgroundJob<Loaded>> loading_;
    // After doc_, so that it ends first: the worker reads the document.
    struct Lookups;
    std::unique_ptr<tagstore::BackgroundJob<Lookups>> lookups_;
    std::shared_ptr<std::atomic<bool>> stopLookups_;
    std::optional<StoreError> loadFailure_;
    Stamp stamp_;
    bool readAgain_ = false;
    std::unique_ptr<tagstore::BackgroundJob<void>> freeing_;
    // Last, so that it ends first: what a job tells back goes through it.
    std::unique_ptr<ChangeWatch> watch_;
};
