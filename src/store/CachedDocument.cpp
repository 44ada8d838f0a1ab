#include "CachedDocument.h"

#include "JsonData.h"
#include "StoreError.h"
#include "StoreText.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

using namespace tagstore;

namespace {
QHash<QString, std::shared_ptr<CachedDocument>> &sharedDocuments() {
    static QHash<QString, std::shared_ptr<CachedDocument>> documents;
    return documents;
}
} // namespace

CachedDocument::CachedDocument(QString path) : path_(std::move(path)) {}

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

void CachedDocument::ensure(const std::string &emptyDocument) {
    ensureInBackground(emptyDocument);
    if (std::optional<StoreError> failure = takeBackgroundFailure())
        throw *failure;
}

void CachedDocument::preload() {
    if (loading_.valid())
        return;
    loading_ = std::async(std::launch::async, [path = path_] {
        Loaded loaded;
        try {
            loaded.bytes = JsonData::readBytes(path);
            loaded.doc = JsonData::parseFile(path, loaded.bytes);
        } catch (const StoreError &e) {
            loaded.failure = e;
        } catch (...) {
            // Out of memory, say: the next read() reads again and reports it.
            loaded = Loaded();
        }
        return loaded;
    });
}

void CachedDocument::ensureInBackground(const std::string &emptyDocument) {
    if (JsonData::holdsNoValue(path_)) {
        // A read started earlier failed on what is now replaced: nothing to report of it.
        adoptBackgroundRead();
        loadFailure_.reset();
        JsonData::writeFile(path_, emptyDocument);
        return;
    }
    preload();
}

void CachedDocument::adoptBackgroundRead() {
    if (!loading_.valid())
        return;
    Loaded loaded = loading_.get();
    loadFailure_ = std::move(loaded.failure);
    if (loaded.doc) {
        doc_ = std::move(loaded.doc);
        bytes_ = std::move(loaded.bytes);
    }
}

bool CachedDocument::backgroundReadFinished() const {
    return !loading_.valid() ||
           loading_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::optional<StoreError> CachedDocument::takeBackgroundFailure() {
    adoptBackgroundRead();
    return std::exchange(loadFailure_, std::nullopt);
}

const JsonValue &CachedDocument::read() {
    adoptBackgroundRead();
    QByteArray bytes;
    try {
        if (!doc_) {
            bytes = JsonData::readBytes(path_);
        } else if (std::optional<QByteArray> changed =
                       JsonData::readIfChanged(path_, bytesView(bytes_))) {
            bytes = std::move(*changed);
        } else {
            return *doc_;
        }
        forget();
        doc_ = JsonData::parseFile(path_, bytes);
    } catch (...) {
        forget();
        throw;
    }
    bytes_ = std::move(bytes);
    return *doc_;
}

void CachedDocument::forget() {
    doc_.reset();
    bytes_ = QByteArray();
}

CachedDocument::Edit::Edit(CachedDocument &owner)
    : owner_(owner), staged_(std::make_unique<StagedFile>(owner.path_)) {
    owner_.read();
    before_ = owner_.bytes_;
    expectedSize_ = std::size_t(before_.size());
}

CachedDocument::Edit::~Edit() {
    if (!written_)
        owner_.forget();
}

void CachedDocument::Edit::releaseBefore() {
    // Until the new text is in place the cached document is in doubt anyway: a failure forgets it.
    before_ = QByteArray();
    owner_.bytes_ = QByteArray();
}

QByteArray CachedDocument::Edit::text() const {
    return storeBytes(*owner_.doc_, expectedSize_);
}

void CachedDocument::Edit::write() {
    releaseBefore();
    stage(text());
    commit();
}

void CachedDocument::Edit::stage(QByteArray text) {
    try {
        staged_->write(bytesView(text));
    } catch (...) {
        owner_.forget();
        throw;
    }
    stagedText_ = std::move(text);
}

void CachedDocument::Edit::commit() {
    try {
        staged_->commit();
    } catch (...) {
        owner_.forget();
        throw;
    }
    owner_.bytes_ = std::move(stagedText_);
    written_ = true;
}
