#pragma once

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The 128-bit hash of a piece of a data file: XXH3 where the xxHash library is installed (ten times
// the speed of SHA-256 with the processor's SHA instructions, and every read of a data file hashes
// it whole), otherwise the first half of SHA-256, through the system's implementation where there
// is one (OpenSSL, Windows' CNG). Only this program reads these digests, within one run, so the
// choice is the build's alone. Its job is to notice a change, not to resist a forgery: whoever can
// write the data file needs no collision to change what the program reads.
class PieceHash {
public:
    using Digest = std::array<std::uint8_t, 16>;

    PieceHash();
    ~PieceHash();
    PieceHash(const PieceHash &) = delete;
    PieceHash &operator=(const PieceHash &) = delete;

    // "XXH3-128" or "SHA-256/128".
    static const char *algorithm();

    void add(std::string_view bytes);
    // The digest of everything added since the last one; starts over.
    Digest take();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What a file holds, exact enough to tell any change of it: its size and the hash of each of its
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
    const PieceHash::Digest &piece(std::size_t index) const { return pieces_[index]; }
    std::size_t pieceCount() const { return pieces_.size(); }
    bool known() const { return known_; }

private:
    friend class FingerprintBuilder;
    bool known_ = false;
    qint64 size_ = 0;
    std::vector<PieceHash::Digest> pieces_;
};

// A fingerprint of bytes that come in parts of any size, in order: of a text written out as it is
// made.
class FingerprintBuilder {
public:
    void add(std::string_view bytes);
    Fingerprint finish();

private:
    PieceHash hash_;
    std::size_t inPiece_ = 0;
    Fingerprint made_;
};
