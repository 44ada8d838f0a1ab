/*
 * Cuts bytes into pieces of kPiece, hashes each on its own and keeps the digests in order beside
 * the total size. The build picks one PieceHash backend, and each backend's take() leaves the hash
 * ready for the next piece. Fingerprint::of works on bytes already in memory and can share them
 * between two threads, while FingerprintBuilder takes them in parts. Both must cut at the same
 * places, or equal content would compare as different.
 */
#include "store/Fingerprint.h"

#include "store/BackgroundJob.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#if defined(QUORVEL_XXHASH)
#include <xxhash.h>
#elif defined(QUORVEL_OPENSSL)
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

namespace {
constexpr std::size_t kDigestSize = std::tuple_size<PieceHash::Digest>::value;

// The digest from the first bytes of the algorithm's own (all of XXH3-128's, half of SHA-256's).
PieceHash::Digest digestFrom(const void *bytes) {
    PieceHash::Digest digest{};
    std::memcpy(digest.data(), bytes, kDigestSize);
    return digest;
}
} // namespace

#if defined(QUORVEL_XXHASH)

struct PieceHash::State {
    State() : state(XXH3_createState()) {
        if (!state)
            throw std::bad_alloc();
        XXH3_128bits_reset(state);
    }
    ~State() { XXH3_freeState(state); }
    XXH3_state_t *state;
};

const char *PieceHash::algorithm() {
    return "XXH3-128";
}

void PieceHash::add(std::string_view bytes) {
    XXH3_128bits_update(state_->state, bytes.data(), bytes.size());
}

PieceHash::Digest PieceHash::take() {
    XXH128_canonical_t canonical;
    // The canonical form has a fixed byte order, so the digest's bytes do not depend on the
    // processor's.
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_->state));
    XXH3_128bits_reset(state_->state);
    static_assert(sizeof canonical.digest == kDigestSize, "a digest is the whole hash");
    return digestFrom(canonical.digest);
}

#elif defined(QUORVEL_OPENSSL)

struct PieceHash::State {
    State() { SHA256_Init(&context); }
    SHA256_CTX context;
};

void PieceHash::add(std::string_view bytes) {
    SHA256_Update(&state_->context, bytes.data(), bytes.size());
}

PieceHash::Digest PieceHash::take() {
    unsigned char whole[SHA256_DIGEST_LENGTH];
    SHA256_Final(whole, &state_->context);
    SHA256_Init(&state_->context);
    return digestFrom(whole);
}

#elif defined(Q_OS_WIN)

namespace {
BCRYPT_ALG_HANDLE sha256Provider() {
    // Opened on first use and shared by all hashes. Initialisation of a local static is
    // thread-safe, which matters because of() may create hashes on two threads at once; if it
    // throws, the next call tries again.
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

struct PieceHash::State {
    State() { start(); }
    ~State() { BCryptDestroyHash(handle); }
    void start() {
        if (!BCRYPT_SUCCESS(BCryptCreateHash(sha256Provider(), &handle, nullptr, 0, nullptr, 0, 0)))
            throw std::bad_alloc();
    }
    BCRYPT_HASH_HANDLE handle = nullptr;
};

void PieceHash::add(std::string_view bytes) {
    // A gigabyte at a time: the call takes a 32-bit length.
    constexpr std::size_t kMost = 1u << 30;
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kMost);
        BCryptHashData(state_->handle, reinterpret_cast<PUCHAR>(const_cast<char *>(bytes.data())),
                       ULONG(n), 0);
        bytes.remove_prefix(n);
    }
}

PieceHash::Digest PieceHash::take() {
    UCHAR whole[32];
    BCryptFinishHash(state_->handle, whole, ULONG(sizeof whole), 0);
    BCryptDestroyHash(state_->handle);
    // A finished hash object takes no more data, so a new one is made. The handle is cleared
    // first: should start() throw, the destructor must not destroy the old one a second time.
    state_->handle = nullptr;
    state_->start();
    return digestFrom(whole);
}

#else

struct PieceHash::State {
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

void PieceHash::add(std::string_view bytes) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    state_->hash.addData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
#else
    state_->hash.addData(bytes.data(), static_cast<int>(bytes.size()));
#endif
}

PieceHash::Digest PieceHash::take() {
    const QByteArray result = state_->hash.result();
    state_->hash.reset();
    return digestFrom(result.constData());
}

#endif

#if !defined(QUORVEL_XXHASH)
const char *PieceHash::algorithm() {
    return "SHA-256/128";
}
#endif

PieceHash::PieceHash() : state_(std::make_unique<State>()) {}
// Defined here, where State is complete, because unique_ptr needs that to delete it.
PieceHash::~PieceHash() = default;

Fingerprint Fingerprint::of(std::string_view bytes, int threads) {
    Fingerprint made;
    made.known_ = true;
    made.size_ = static_cast<qint64>(bytes.size());
    // Rounds up: 5 MiB in pieces of 2 MiB gives 3, the last of 1 MiB, and no bytes give no pieces.
    // Sized before hashing starts, so the threads write to separate elements and the vector never
    // moves.
    made.pieces_.resize((bytes.size() + kPiece - 1) / kPiece);
    const std::size_t count = made.pieces_.size();
    const std::size_t step = threads > 1 && count > 1 ? 2 : 1;
    // Every other piece on a job of the pool where two threads are asked for.
    auto hashEvery = [&made, bytes, count, step](std::size_t first) {
        PieceHash hash;
        for (std::size_t i = first; i < count; i += step) {
            // substr stops at the end of the bytes, which makes the last piece short.
            hash.add(bytes.substr(i * kPiece, kPiece));
            made.pieces_[i] = hash.take();
        }
    };
    std::optional<tagstore::BackgroundJob<void>> odd;
    // The job takes pieces 1, 3, 5 and so on while this thread takes 0, 2, 4, each with its own
    // PieceHash.
    if (step > 1)
        odd.emplace([&hashEvery] { hashEvery(1); });
    hashEvery(0);
    // The odd pieces must be in place before the result is returned.
    if (odd)
        odd->take();
    return made;
}

void FingerprintBuilder::add(std::string_view bytes) {
    while (!bytes.empty()) {
        // Takes no more than the open piece still lacks. With 1.5 MiB in it and 1 MiB coming, the
        // first 0.5 MiB closes the piece and the rest opens the next.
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
    // A full last piece was already stored by add(); taking again would append the digest of
    // nothing, and the result would differ from of() on the same bytes.
    if (inPiece_ > 0)
        made_.pieces_.push_back(hash_.take());
    inPiece_ = 0;
    made_.known_ = true;
    // Leaves an empty fingerprint behind, so the builder can start on another text.
    return std::exchange(made_, Fingerprint());
}
