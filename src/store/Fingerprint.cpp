#include "Fingerprint.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <new>
#include <utility>

#if defined(QUORVEL_OPENSSL)
// The plain SHA-256 calls, which OpenSSL 3 marks as old: its EVP interface does the same work but
// first sets up every algorithm it provides, which keeps 2 MiB more of the library in memory.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>
#else
#include <QCryptographicHash>
#endif

#if defined(QUORVEL_OPENSSL)

struct Sha256::State {
    State() { SHA256_Init(&context); }
    SHA256_CTX context;
};

void Sha256::add(std::string_view bytes) {
    SHA256_Update(&state_->context, bytes.data(), bytes.size());
}

Sha256::Digest Sha256::take() {
    Digest digest{};
    SHA256_Final(digest.data(), &state_->context);
    SHA256_Init(&state_->context);
    return digest;
}

#elif defined(Q_OS_WIN)

namespace {
BCRYPT_ALG_HANDLE sha256Provider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        if (!BCRYPT_SUCCESS(
                BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
            throw std::bad_alloc();
        return opened;
    }();
    return provider;
}
} // namespace

struct Sha256::State {
    State() { start(); }
    ~State() { BCryptDestroyHash(handle); }
    void start() {
        if (!BCRYPT_SUCCESS(BCryptCreateHash(sha256Provider(), &handle, nullptr, 0, nullptr, 0, 0)))
            throw std::bad_alloc();
    }
    BCRYPT_HASH_HANDLE handle = nullptr;
};

void Sha256::add(std::string_view bytes) {
    // A gigabyte at a time: the call takes a 32-bit length.
    constexpr std::size_t kMost = 1u << 30;
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kMost);
        BCryptHashData(state_->handle, reinterpret_cast<PUCHAR>(const_cast<char *>(bytes.data())),
                       ULONG(n), 0);
        bytes.remove_prefix(n);
    }
}

Sha256::Digest Sha256::take() {
    Digest digest{};
    BCryptFinishHash(state_->handle, digest.data(), ULONG(digest.size()), 0);
    BCryptDestroyHash(state_->handle);
    state_->handle = nullptr;
    state_->start();
    return digest;
}

#else

struct Sha256::State {
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

void Sha256::add(std::string_view bytes) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    state_->hash.addData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
#else
    state_->hash.addData(bytes.data(), static_cast<int>(bytes.size()));
#endif
}

Sha256::Digest Sha256::take() {
    const QByteArray result = state_->hash.result();
    state_->hash.reset();
    Digest digest{};
    std::memcpy(digest.data(), result.constData(), digest.size());
    return digest;
}

#endif

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

Fingerprint Fingerprint::of(std::string_view bytes, int threads) {
    Fingerprint made;
    made.known_ = true;
    made.size_ = static_cast<qint64>(bytes.size());
    made.pieces_.resize((bytes.size() + kPiece - 1) / kPiece);
    const std::size_t count = made.pieces_.size();
    const std::size_t step = threads > 1 && count > 1 ? 2 : 1;
    // Every other piece on a second thread where there is one.
    auto hashEvery = [&made, bytes, count, step](std::size_t first) {
        Sha256 hash;
        for (std::size_t i = first; i < count; i += step) {
            hash.add(bytes.substr(i * kPiece, kPiece));
            made.pieces_[i] = hash.take();
        }
    };
    std::future<void> odd;
    if (step > 1)
        odd = std::async(std::launch::async, hashEvery, std::size_t(1));
    hashEvery(0);
    if (odd.valid())
        odd.get();
    return made;
}

void FingerprintBuilder::add(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), Fingerprint::kPiece - inPiece_);
        hash_.add(bytes.substr(0, n));
        bytes.remove_prefix(n);
        inPiece_ += n;
        made_.size_ += static_cast<qint64>(n);
        if (inPiece_ == Fingerprint::kPiece) {
            made_.pieces_.push_back(hash_.take());
            inPiece_ = 0;
        }
    }
}

Fingerprint FingerprintBuilder::finish() {
    if (inPiece_ > 0)
        made_.pieces_.push_back(hash_.take());
    inPiece_ = 0;
    made_.known_ = true;
    return std::exchange(made_, Fingerprint());
}
