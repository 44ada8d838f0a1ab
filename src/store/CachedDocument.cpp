#include "store/CachedDocument.h"

#include "store/BackgroundJob.h"
#include "store/JsonData.h"
#include "store/PartPipe.h"
#include "store/StoreError.h"
#include "json/JsonWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <utility>

using namespace tagstore;
using jsonq::JsonValue;

namespace {
QHash<QString, std::shared_ptr<CachedDocument>> &sharedDocuments() {
    static QHash<QString, std::shared_ptr<CachedDocument>> documents;
    return documents;
}

} // namespace

CachedDocument::CachedDocument(QString path) : path_(std::move(path)) {}

CachedDocument::~CachedDocument() {
    settleLookups(true);
}

// The indexes made on the worker, with the objects they were made for.
struct CachedDocument::Lookups {
    std::vector<std::pair<const jsonq::JsonObject *, jsonq::JsonObject::LookupIndex>> made;
};

void CachedDocument::prepareLookupsInBackground() {
    settleLookups(false);
    if (lookups_ || !doc_)
        return;
    // The large objects a store holds stand at the top or one level down (`file`, the paths).
    std::vector<const jsonq::JsonObject *> wanted;
    const auto consider = [&wanted](const JsonValue &value) {
        if (value.isObject() && value.object().size() >= jsonq::kLargeCount &&
            value.object().needsLookups())
            wanted.push_back(&value.object());
    };
    consider(*doc_);
    if (doc_->isObject())
        for (const jsonq::JsonMember &member : doc_->object())
            consider(member.value);
    if (wanted.empty())
        return;
    stopLookups_ = std::make_shared<std::atomic<bool>>(false);
    lookups_ =
        std::make_unique<BackgroundJob<Lookups>>([wanted = std::move(wanted), stop = stopLookups_] {
            Lookups lookups;
            for (const jsonq::JsonObject *object : wanted)
                lookups.made.emplace_back(object, object->makeLookups(*stop));
            return lookups;
        });
}

void CachedDocument::settleLookups(bool stop) {
    if (!lookups_ || (!stop && !lookups_->finished()))
        return;
    if (stop)
        stopLookups_->store(true);
    try {
        // Given up when stopped; an index made in full is still good, as nothing changed the
        // document meanwhile.
        for (auto &[object, index] : lookups_->take().made)
            object->adoptLookups(std::move(index));
    } catch (...) {
        // Out of memory on the worker: each object builds its index at its first lookup.
    }
    lookups_.reset();
}

std::shared_ptr<CachedDocument> CachedDocument::of(const QString &path) {
    // One spelling per file, so that "a/./data.json" and "a/data.json" share a document.
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    std::shared_ptr<CachedDocument> &doc = sharedDocuments()[key];
    if (!doc)
        doc = std::make_shared<CachedDocument>(path);
    return doc;
}

void CachedDocument::releaseAll() {
    sharedDocuments().clear();
}

CachedDocument::Loaded CachedDocument::parseAndFingerprint(const QString &path,
                                                           const QByteArray &bytes,
                                                           jsonq::ParseOptions options) {
    Loaded loaded;
    // The file's fingerprint is the parse's side work: hashed in the time the parse leaves its
    // second thread idle, or after the parse. Beside it from its start, the hash would take a core
    // from the parse's two threads (or, at start-up, from the toolkit starting up).
    options.sideWork = [&loaded, &bytes] {
        try {
            loaded.sum = Fingerprint::of(bytesView(bytes), 1);
        } catch (...) {
            // Out of memory: a fingerprint of nothing, so the next read parses again.
        }
    };
    loaded.doc = JsonData::parseFile(path, bytes, options);
    return loaded;
}

void CachedDocument::adoptBackgroundRead() {
    if (!loading_)
        return;
    settleLookups(true);
    Loaded loaded = std::exchange(loading_, nullptr)->take();
    loadFailure_ = std::move(loaded.failure);
    if (loaded.doc) {
        dropDocument();
        doc_ = std::move(loaded.doc);
        sum_ = std::move(loaded.sum);
    }
    // A read ahead that found the file unchanged tells its stamp too.
    if (doc_ && loaded.stamp.size >= 0)
        stamp_ = std::move(loaded.stamp);
}

std::mutex &CachedDocument::parseTurn() {
    static std::mutex turn;
    return turn;
}

void CachedDocument::dropDocument() {
    if (!doc_)
        return;
    settleLookups(true);
    // Only strings were ever taken out of the document, and their counts are atomic.
    auto old = std::make_shared<std::optional<JsonValue>>(std::move(doc_));
    forget();
    if (freeing_)
        freeing_->take();
    freeing_ = std::make_unique<BackgroundJob<void>>([old] { old->reset(); });
}

CachedDocument::Stamp CachedDocument::Stamp::of(const QString &path) {
    const QFileInfo file(path);
    return file.exists() ? Stamp{file.size(), file.lastModified()} : Stamp();
}

void CachedDocument::followOutsideChanges() {
    if (!watch_)
        watch_ = std::make_unique<ChangeWatch>(path_, [this] { readAhead(); });
}

bool CachedDocument::readingAhead() const {
    return watch_ && (watch_->waiting() || loading_);
}

void CachedDocument::readAhead() {
    if (loading_) {
        readAgain_ = true; // once the read on its way is taken
        return;
    }
    // A document not held is parsed by its next read anyway; a file that still shows what the
    // program last wrote (or read ahead) is the program's own save.
    // The stamp is taken before the read: a change made after it leaves another one.
    Stamp stamp = Stamp::of(path_);
    if (!doc_ || stamp == stamp_)
        return;
    // Between two slots no window holds the document: it is let go at once rather than kept
    // beside the new one, and a read meanwhile waits for the new one. A dialog's loop keeps it
    // until the new one is taken.
    Fingerprint known = sum_;
    if (QThread::currentThread()->loopLevel() <= 1) {
        dropDocument();
        known = Fingerprint();
    }
    loading_ = std::make_unique<BackgroundJob<Loaded>>(
        [path = path_, known = std::move(known), stamp = std::move(stamp)] {
            try {
                const std::lock_guard<std::mutex> turn(parseTurn());
                Loaded loaded;
                QFile file(path);
                JsonData::openForReading(file);
                if (std::optional<QByteArray> bytes = JsonData::readIfChanged(file, path, known))
                    loaded = parseAndFingerprint(path, *bytes);
                loaded.stamp = stamp;
                return loaded;
            } catch (...) {
                // Missing, unreadable, half written or not a document: the next read tells what the
                // file holds then.
                return Loaded();
            }
        });
    loading_->whenDone(watch_->context(), [this] {
        // A dialog's event loop may run while a window holds the document: it is taken by the
        // next read instead.
        if (loading_ && loading_->finished() && QThread::currentThread()->loopLevel() <= 1)
            adoptBackgroundRead();
        if (!loading_ && std::exchange(readAgain_, false))
            readAhead();
    });
}

const JsonValue &CachedDocument::read() {
    QFile file(path_);
    try {
        JsonData::openForReading(file);
    } catch (...) {
        forget();
        throw;
    }
    return readFrom(file);
}

const JsonValue &CachedDocument::readFrom(QIODevice &device) {
    adoptBackgroundRead();
    settleLookups(false);
    try {
        const Stamp stamp = Stamp::of(path_);
        std::optional<QByteArray> bytes =
            doc_ ? JsonData::readIfChanged(device, path_, sum_) : JsonData::readAll(device, path_);
        if (!bytes)
            return *doc_;
        // The document the file no longer holds is freed while the new one is parsed.
        dropDocument();
        Loaded loaded = parseAndFingerprint(path_, *bytes);
        doc_ = std::move(loaded.doc);
        sum_ = std::move(loaded.sum);
        stamp_ = stamp;
    } catch (...) {
        forget();
        throw;
    }
    return *doc_;
}

void CachedDocument::readTogether(CachedDocument &first, FileSnapshot *firstSource,
                                  CachedDocument &second) {
    // The worker touches `second` alone, and this thread `first` alone, until take().
    BackgroundJob<void> secondRead([&second] { second.read(); });
    std::exception_ptr failure;
    try {
        if (firstSource)
            first.readFrom(firstSource->device());
        else
            first.read();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        secondRead.take();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure) {
        first.forget();
        second.forget();
        std::rethrow_exception(failure);
    }
}

void CachedDocument::forget() {
    settleLookups(true);
    doc_.reset();
    sum_ = Fingerprint();
}

CachedDocument::Edit::Edit(CachedDocument &owner, FileSnapshot *source)
    : owner_(owner), staged_(std::make_unique<StagedFile>(owner.path_)) {
    owner_.settleLookups(true);
    if (source)
        owner_.readFrom(source->device());
    else
        owner_.read();
}

CachedDocument::Edit::Edit(CachedDocument &owner, JustRead)
    : owner_(owner), staged_(std::make_unique<StagedFile>(owner.path_)) {
    owner_.settleLookups(true);
}

CachedDocument::Edit::~Edit() {
    if (!written_)
        owner_.forget();
}

void CachedDocument::Edit::write() {
    stage();
    commit();
}

void CachedDocument::Edit::stage() {
    try {
        // Written out and hashed on a second thread while the next part is made.
        FingerprintBuilder sum;
        PartPipe pipe([this, &sum](std::string_view part) {
            staged_->append(part);
            sum.add(part);
        });
        storeTextInParts(*owner_.doc_, [&pipe](std::string_view part) { pipe.push(part); });
        pipe.finish();
        staged_->finish();
        stagedSum_ = sum.finish();
    } catch (...) {
        owner_.forget();
        throw;
    }
}

void CachedDocument::Edit::commit() {
    try {
        staged_->commit();
    } catch (...) {
        owner_.forget();
        throw;
    }
    owner_.sum_ = std::move(stagedSum_);
    owner_.stamp_ = Stamp::of(owner_.path_);
    written_ = true;
}
