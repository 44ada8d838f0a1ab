#pragma once

#include "JsonData.h"
#include "JsonValue.h"

#include "StoreError.h"

#include <QByteArray>
#include <QString>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// One data file as the program last read it. Every read still reads the whole file, so a change
// made by anyone is seen at once; only the parse is skipped while the bytes are the ones the
// document was parsed from. A window that reads the tag document at every click then pays for
// reading and comparing 16 MB, not for parsing them. The windows share one per data file (of()),
// so a document parsed at start-up or by one window serves every other.
class CachedDocument {
public:
    explicit CachedDocument(QString path);

    const QString &path() const { return path_; }

    // The program's one document for the file at `path`, made on first use and kept for the whole
    // run. GUI thread only.
    static std::shared_ptr<CachedDocument> of(const QString &path);
    // Drops every shared document (the memory of a store no longer used); a window holding one
    // keeps it to itself.
    static void releaseAll();

    // The document the file holds now. Throws StoreError; the reference lasts until the next call.
    const tagstore::JsonValue &read();

    // A change to the document the file holds now, stored with write(). Until write() succeeds the
    // cached document is in doubt, so an edit dropped without it (an exception) forgets it.
    class Edit {
    public:
        explicit Edit(CachedDocument &owner);
        ~Edit();
        Edit(const Edit &) = delete;
        Edit &operator=(const Edit &) = delete;

        tagstore::JsonValue &doc() { return *owner_.doc_; }
        // The file's bytes as read for this edit, for putting them back.
        std::string_view before() const { return bytesView(before_); }
        // Lets go of before() for an edit that will not put the file back, so that the new text
        // can take the memory the old one held.
        void releaseBefore();
        // The document in the stored form. Reads the document only, so it may be made on another
        // thread while nothing changes the document.
        QByteArray text() const;
        // Writes the document in the stored form, with no way back to before(). Throws StoreError.
        void write();
        // write() in two steps, for saving two documents together: stage() writes `text` (made by
        // text()) beside the file and flushes it (on any thread, while nothing else uses this
        // document), commit() puts it in place. Both throw StoreError.
        void stage(QByteArray text);
        void commit();

    private:
        CachedDocument &owner_;
        QByteArray before_;
        std::size_t expectedSize_ = 0; // of the text: what it was read from
        bool written_ = false;
        // Made here, on the thread that owns the edit, as its file object may not be made on
        // the thread that stages.
        std::unique_ptr<StagedFile> staged_;
        QByteArray stagedText_;
    };

    // Reads, applies `rule` and writes: the whole of a one-document save.
    template <typename Rule> void change(Rule &&rule) {
        Edit edit(*this);
        rule(edit.doc());
        edit.write();
    }

    void forget();

    // For start-up: a missing or blank file is given `emptyDocument` here and now (an unreadable
    // one throws); any other file is read and parsed on a thread of its own, which touches nothing
    // else. The next read() takes that document, after comparing the file with the bytes it was
    // parsed from, as ever.
    void ensureInBackground(const std::string &emptyDocument);
    // ensureInBackground() waiting for the parse: any failure of it is thrown, and the file left as
    // it is.
    void ensure(const std::string &emptyDocument);
    // Starts reading and parsing the file on a thread of its own, unless that runs already; for
    // the program's very start, before the toolkit is up. ensureInBackground() goes on with it.
    void preload();
    // Whether no background read is running.
    bool backgroundReadFinished() const;
    // Why the background read failed (the first call after it only), waiting for it to finish;
    // empty when it succeeded.
    std::optional<StoreError> takeBackgroundFailure();

private:
    struct Loaded {
        QByteArray bytes;
        std::optional<tagstore::JsonValue> doc;
        std::optional<StoreError> failure;
    };
    // Takes the background read's document, waiting for it if it is still running.
    void adoptBackgroundRead();

    QString path_;
    // The bytes the document was parsed from or written as; shared, never copied, with the
    // edit's before().
    QByteArray bytes_;
    std::optional<tagstore::JsonValue> doc_;
    std::future<Loaded> loading_;
    std::optional<StoreError> loadFailure_;
};
