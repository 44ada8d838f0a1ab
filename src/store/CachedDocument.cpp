#include "CachedDocument.h"

#include "JsonData.h"
#include "StoreText.h"

CachedDocument::CachedDocument(QString path) : path_(std::move(path)) {}

const JsonValue &CachedDocument::read() {
    QByteArray bytes;
    try {
        if (!doc_) {
            bytes = JsonData::readBytes(path_);
        } else if (std::optional<QByteArray> changed =
                       JsonData::readIfChanged(path_, bytes_.view())) {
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
    bytes_.read = std::move(bytes);
    return *doc_;
}

void CachedDocument::forget() {
    doc_.reset();
    bytes_ = Bytes();
}

CachedDocument::Edit::Edit(CachedDocument &owner) : owner_(owner) {
    owner_.read();
    before_ = owner_.bytes_;
}

CachedDocument::Edit::~Edit() {
    if (!written_)
        owner_.forget();
}

void CachedDocument::Edit::write() {
    auto text = std::make_shared<const std::string>(storeText(*owner_.doc_, before().size()));
    try {
        JsonData::writeFile(owner_.path_, *text);
    } catch (...) {
        owner_.forget();
        throw;
    }
    owner_.bytes_ = Bytes{QByteArray(), std::move(text)};
    written_ = true;
}
