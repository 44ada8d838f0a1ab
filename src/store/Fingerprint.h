#pragma once

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// SHA-256, through the system's fast implementation where there is one (OpenSSL, Windows' CNG).
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(std::string_view bytes);
    // The digest of everything added since the last one; starts over.
    Digest take();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What a file holds, exact enough to tell any change of it: its size and the SHA-256 of each of its
// pieces. A document kept in memory is compared with its file through this rather than through a
// copy of the file's bytes, and the pieces let two cores share the work.
class Fingerprint {
public:
    static constexpr std::size_t kPiece = 2 << 20;

    // Nothing's: equal to no file's.
    Fingerprint() = default;
    // Of `bytes` in memory, the pieces hashed on `threads` threads (1 or 2).
    static Fingerprint of(std::string_view bytes, int threads = 2);

    bool operator==(const Fingerprint &other) const {
        return known_ == other.known_ && size_ == other.size_ && pieces_ == other.pieces_;
    }
    bool operator!=(const Fingerprint &other) const { return !(*this == other); }

    qint64 size() const { return size_; }
    // The digest of the piece at `index`; the last piece may be short.
    const Sha256::Digest &piece(std::size_t index) const { return pieces_[index]; }
    std::size_t pieceCount() const { return pieces_.size(); }
    bool known() const { return known_; }

private:
    friend class FingerprintBuilder;
    bool known_ = false;
    qint64 size_ = 0;
    std::vector<Sha256::Digest> pieces_;
};

// A fingerprint of bytes that come in parts of any size, in order: of a text written out as it is
// made.
class FingerprintBuilder {
public:
    void add(std::string_view bytes);
    Fingerprint finish();

private:
    Sha256 hash_;
    std::size_t inPiece_ = 0;
    Fingerprint made_;
};
