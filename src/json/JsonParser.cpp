#include "json/JsonParser.h"

#include "json/JsonError.h"
#include "json/Utf8.h"

#include <QtAlgorithms>
#include <QtGlobal>
#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace jsonq {
namespace {

constexpr signed char kNoHex = -1;

struct HexTable {
    signed char value[256];
    constexpr HexTable() : value() {
        for (int i = 0; i < 256; ++i)
            value[i] = kNoHex;
        for (int i = 0; i < 10; ++i)
            value['0' + i] = static_cast<signed char>(i);
        for (int i = 0; i < 6; ++i) {
            value['a' + i] = static_cast<signed char>(10 + i);
            value['A' + i] = static_cast<signed char>(10 + i);
        }
    }
};
constexpr HexTable kHex;

inline bool isSpace(unsigned char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

inline bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Where a string that is held once stands: keys and array elements repeat (a tag on thousands of
// files, a name that is both a key of `file` and an element of `file_all`). A member's string
// value (a path) is not looked for.
enum class Role { Key, Element };

// The strings of one parse by their bytes in the text: a string met again is shared rather than
// decoded and held again. A file name stands in `file_all`, as a key of `file` and in the list of
// every tag it has, so a store of 100 000 names would otherwise hold half a million. The keys of
// `file` come in the order of `file_all`, so the string after the last one found is tried first.
class StringTable {
public:
    // A string as decoded, and whether its bytes are the one spelling the writer makes of it: two
    // such spellings are equal exactly where their bytes are.
    struct Decoded {
        QString value;
        bool stored;
    };
    struct Entry {
        const unsigned char *raw;
        std::size_t length;
        std::uint64_t hash;
        QString value;
        bool stored;
        std::uint32_t keyOf = 0; // the last object (KeysSeen::serial) it was a key of
    };

    StringTable() = default;
    StringTable(const StringTable &) = delete;
    StringTable &operator=(const StringTable &) = delete;
    StringTable(StringTable &&other) noexcept
        : slots_(std::move(other.slots_)), entries_(std::move(other.entries_)) {}

    // The string held for these bytes, made by `decode` (given the bytes' hash) when none is
    // found. The entry lasts until the next call.
    template <typename Decode>
    Entry &intern(const unsigned char *raw, std::size_t length, Role role, Decode &&decode) {
        if (Entry *next = afterCursor(raw, length, role))
            return *next;
        return intern(raw, length, hashBytes(raw, length), role, decode);
    }

    // The same, given the bytes' hash.
    template <typename Decode>
    Entry &intern(const unsigned char *raw, std::size_t length, std::uint64_t hash, Role role,
                  Decode &&decode) {
        std::size_t &cursor = cursors_[role == Role::Key ? 0 : 1];
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = std::size_t(hash) & mask;
        for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
            // The slot's share of the hash is checked first, so a new string mostly reads no
            // entry at all.
            if ((slots_[slot] ^ hash) >> 32 != 0)
                continue;
            Entry &e = entries_[std::uint32_t(slots_[slot]) - 1];
            if (e.length == length && std::memcmp(e.raw, raw, length) == 0) {
                cursor = std::size_t(&e - entries_.data());
                return e;
            }
        }
        Decoded made = decode(hash);
        entries_.push_back(Entry{raw, length, hash, std::move(made.value), made.stored});
        cursor = entries_.size() - 1;
        slots_[slot] = slotFor(hash, entries_.size() - 1);
        if (entries_.size() * 2 > slots_.size())
            grow();
        return entries_.back();
    }

    // The string after the one found last in this role, where it is these bytes: the keys of
    // `file` come in the order of `file_all`.
    Entry *afterCursor(const unsigned char *raw, std::size_t length, Role role) {
        std::size_t &cursor = cursors_[role == Role::Key ? 0 : 1];
        const std::size_t next = cursor + 1;
        if (next < entries_.size() && entries_[next].length == length &&
            std::memcmp(entries_[next].raw, raw, length) == 0) {
            cursor = next;
            return &entries_[next];
        }
        return nullptr;
    }

    // Asks memory for the slot where a string of this hash is looked for, ahead of intern().
    void prefetch(std::uint64_t hash) const {
        jsonq::prefetch(&slots_[std::size_t(hash) & (slots_.size() - 1)]);
    }

    // The string held for `text`, the decoding of `length` bytes of this hash, or null. Only the
    // strings are compared, never the bytes: a table handed to another parse (ParsedStrings)
    // outlives the text it was read from.
    const QString *find(std::uint64_t hash, std::size_t length, QStringView text) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = std::size_t(hash) & mask; slots_[slot] != 0;
             slot = (slot + 1) & mask) {
            if ((slots_[slot] ^ hash) >> 32 != 0)
                continue;
            const Entry &e = entries_[std::uint32_t(slots_[slot]) - 1];
            if (e.length == length && QStringView(e.value) == text)
                return &e.value;
        }
        return nullptr;
    }

private:
    // A used slot: the top half of the string's hash over the position of its entry + 1.
    static std::uint64_t slotFor(std::uint64_t hash, std::size_t entry) {
        return (hash & ~std::uint64_t(0xFFFFFFFF)) | std::uint64_t(entry + 1);
    }

    void grow() {
        slots_.assign(slots_.size() * 2, 0);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t slot = std::size_t(entries_[i].hash) & mask;
            while (slots_[slot] != 0)
                slot = (slot + 1) & mask;
            slots_[slot] = slotFor(entries_[i].hash, i);
        }
    }

    // A power of two, as the slots are found by masking a hash; room for the strings of a small
    // document without growing.
    static constexpr std::size_t kFirstSlots = 4096;
    std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(kFirstSlots, 0); // 0: free
    std::vector<Entry> entries_;
    std::size_t cursors_[2] = {std::size_t(-1), std::size_t(-1)};
};

} // namespace

// A parse's strings, for a later parse's keys to share; only find() is asked of the table, as the
// bytes its entries point at are gone.
class ParsedStrings {
public:
    explicit ParsedStrings(StringTable strings) : table(std::move(strings)) {}
    StringTable table;
};

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The top bit of each byte of `w` below `n` (any, or 0 when none is): where the byte is below `n`
// (n <= 128). Exact for the lowest such byte, which is all that is asked of it.
constexpr std::uint64_t bytesBelow(std::uint64_t w, unsigned n) {
    return (w - kOnes * n) & ~w & kHighBits;
}

constexpr std::uint64_t bytesEqual(std::uint64_t w, unsigned char c) {
    return bytesBelow(w ^ (kOnes * c), 1);
}

// The first quotation mark or control character from `p`, or `end`. Every byte passed is OR-ed
// into `seen`, and `escapes` is set when a backslash is passed. Strings make up nearly all of a
// store, and in the stored form every non-ASCII character is a six-byte escape, so they are
// scanned eight bytes at a time and backslashes do not stop the scan.
inline const unsigned char *findQuote(const unsigned char *p, const unsigned char *end,
                                      std::uint64_t &seen, bool &escapes) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    std::uint64_t backslashes = 0;
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t stop = bytesEqual(w, '"') | bytesBelow(w, 0x20);
        if (stop != 0) {
            const unsigned at = qCountTrailingZeroBits(stop) / 8;
            const std::uint64_t before = (std::uint64_t(1) << (8 * at)) - 1;
            seen |= w & before;
            backslashes |= bytesEqual(w & before, '\\') & before;
            escapes = escapes || backslashes != 0;
            return p + at;
        }
        seen |= w;
        backslashes |= bytesEqual(w, '\\');
        p += 8;
    }
    escapes = escapes || backslashes != 0;
#endif
    for (; p != end; ++p) {
        const unsigned char c = *p;
        if (c == '"' || c < 0x20)
            return p;
        escapes = escapes || c == '\\';
        seen |= c;
    }
    return p;
}

// Whether the quotation mark at `quote` is escaped: an odd number of backslashes before it.
inline bool isEscaped(const unsigned char *start, const unsigned char *quote) {
    const unsigned char *q = quote;
    while (q != start && q[-1] == '\\')
        --q;
    return (quote - q) % 2 == 1;
}

// A string's bytes between its quotation marks.
struct Scanned {
    const unsigned char *start;
    std::size_t length;
    bool plain; // ASCII without escapes
};

// Where a member of an object seems to start, from `from` on: a quotation mark that is not
// escaped, after a comma, opening a string that a colon follows. Only a guess, which the text
// before it confirms or refutes (Parser::takeSplit); null when none is near.
const unsigned char *memberStartAfter(const unsigned char *begin, const unsigned char *from,
                                      const unsigned char *end) {
    constexpr std::ptrdiff_t kNear = 1 << 16;
    const unsigned char *limit = end - from > kNear ? from + kNear : end;
    for (const unsigned char *q = from; q < limit; ++q) {
        q = static_cast<const unsigned char *>(std::memchr(q, '"', std::size_t(limit - q)));
        if (!q)
            return nullptr;
        if (isEscaped(begin, q))
            continue;
        const unsigned char *before = q;
        while (before != begin && isSpace(before[-1]))
            --before;
        if (before == begin || before[-1] != ',')
            continue;
        const unsigned char *close = q + 1;
        for (;; ++close) {
            close = static_cast<const unsigned char *>(
                std::memchr(close, '"', std::size_t(end - close)));
            if (!close)
                return nullptr;
            if (!isEscaped(q + 1, close))
                break;
        }
        const unsigned char *after = close + 1;
        while (after != end && isSpace(*after))
            ++after;
        if (after != end && *after == ':')
            return q;
    }
    return nullptr;
}

class Parser;

// The members of a large object from a guessed member start (memberStartAfter) to the object's
// end, read on a thread of their own while the parser reads the text before them. The keys are
// kept as bytes: the parser makes them its own strings, shared with the rest of the document.
struct SplitPart {
    SplitPart(std::string_view text, const unsigned char *start,
              const std::function<void()> &sideWork);
    ~SplitPart(); // stops the thread, if it still runs, and waits for it

    const unsigned char *at;
    std::atomic<bool> cancelled{false};
    std::promise<void> read; // set once the part is read, or failed, or cancelled
    std::future<void> readDone = read.get_future();
    std::vector<Scanned> keys;
    std::vector<JsonValue> values;
    const unsigned char *end = nullptr; // after the closing brace; null when the part failed
    std::size_t depth = 0;              // the deepest nesting within the members
    std::unique_ptr<Parser> parser;
    std::thread thread;
};

class Parser {
public:
    explicit Parser(std::string_view text, const StringTable *sharing = nullptr,
                    bool indexKeys = true)
        : begin_(reinterpret_cast<const unsigned char *>(text.data())), p_(begin_),
          end_(begin_ + text.size()), sharing_(sharing), indexKeys_(indexKeys) {}

    // Has the members of an object from secondThreadFrom() on read on another thread, which then
    // runs `sideWork` too, where the text is large enough to be worth it and a member seems to
    // start near there. Whether that thread was started.
    bool splitInTwo(const std::function<void()> &sideWork) {
        if (std::size_t(end_ - begin_) < kSplitParseFrom || std::thread::hardware_concurrency() < 2)
            return false;
        const unsigned char *at =
            memberStartAfter(begin_, begin_ + secondThreadFrom(std::size_t(end_ - begin_)), end_);
        if (!at)
            return false;
        try {
            split_ =
                std::make_unique<SplitPart>(std::string_view(reinterpret_cast<const char *>(begin_),
                                                             std::size_t(end_ - begin_)),
                                            at, sideWork);
            return true;
        } catch (const std::system_error &) {
            return false; // no thread to be had: one reads it all
        }
    }

    // On the other thread: the members from part.at to the end of their object.
    void readMembers(SplitPart &part) {
        p_ = part.at;
        const bool closed = membersToTheEnd([&] {
            if (part.cancelled.load(std::memory_order_relaxed))
                return false;
            const Scanned key = scanString();
            colon();
            part.values.push_back(parseValue());
            part.keys.push_back(key);
            return true;
        });
        if (closed) {
            part.depth = deepest_;
            part.end = p_;
        }
    }

    // The strings met, for another parse to share; this parser is done with.
    std::shared_ptr<const ParsedStrings> takeStrings() {
        return std::make_shared<const ParsedStrings>(std::move(strings_));
    }

    JsonValue document() {
        skipSpace();
        JsonValue value = parseValue();
        split_.reset();
        taken_.reset();
        skipSpace();
        if (p_ != end_)
            fail(JsonError::Fault::TrailingContent);
        return value;
    }

private:
    [[noreturn]] void fail(JsonError::Fault fault) const {
        throw JsonError(JsonError::Kind::NotJson, fault, static_cast<std::size_t>(p_ - begin_));
    }

    [[noreturn]] void failUnexpected() const {
        if (p_ == end_)
            fail(JsonError::Fault::Incomplete);
        fail(JsonError::Fault::UnexpectedCharacter);
    }

    void skipSpace() {
        while (p_ != end_ && isSpace(*p_))
            ++p_;
    }

    // A value; a string among them is a member's value or the whole document, as an array reads
    // its strings itself.
    JsonValue parseValue() {
        if (p_ == end_)
            failUnexpected();
        switch (*p_) {
        case '{':
            return parseObject();
        case '[':
            return parseArray();
        case '"':
            return JsonValue(make(scanString()));
        case 't':
            return literal("true", 4, JsonValue::boolean(true));
        case 'f':
            return literal("false", 5, JsonValue::boolean(false));
        case 'n':
            return literal("null", 4, JsonValue());
        default:
            return parseNumber();
        }
    }

    JsonValue literal(const char *word, std::size_t length, JsonValue value) {
        if (std::size_t(end_ - p_) < length || std::memcmp(p_, word, length) != 0)
            failUnexpected();
        p_ += length;
        return value;
    }

    void enter() {
        if (++depth_ > kMaxJsonDepth)
            fail(JsonError::Fault::TooDeep);
        deepest_ = std::max(deepest_, depth_);
        ++p_;
        skipSpace();
    }

    // Strings of an array scanned but not yet looked up, with their hashes.
    struct Pending {
        static constexpr std::size_t kMost = 8;
        Scanned strings[kMost];
        std::uint64_t hashes[kMost];
        std::size_t count = 0;
    };

    JsonValue parseArray() {
        enter();
        const std::size_t base = values_.size();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
        } else {
            // A list of new names (`file_all`) meets a slot of the string table far apart in
            // memory at each name. Each slot is asked for as its string is scanned, and looked at
            // once a few more are scanned, while it is on its way.
            Pending pending;
            do {
                if (p_ == end_ || *p_ != '"') {
                    takePending(pending);
                    values_.push_back(parseValue());
                    continue;
                }
                if (pending.count == Pending::kMost)
                    takePending(pending);
                const Scanned scanned = scanString();
                const std::uint64_t hash = hashBytes(scanned.start, scanned.length);
                strings_.prefetch(hash);
                pending.strings[pending.count] = scanned;
                pending.hashes[pending.count++] = hash;
            } while (another(']'));
            takePending(pending);
        }
        --depth_;
        JsonArray items = JsonArray::takeFrom(values_.data() + base, values_.size() - base, arena_);
        values_.resize(base);
        return JsonValue(std::move(items));
    }

    JsonValue parseObject() {
        enter();
        const std::size_t base = members_.size();
        KeysSeen keys{++objects_, true};
        if (p_ != end_ && *p_ == '}') {
            ++p_;
        } else {
            membersToTheEnd([&] {
                if (split_ && p_ >= split_->at && takeSplit(keys))
                    return false;
                QString key = parseKey(keys);
                colon();
                JsonValue value = parseValue();
                members_.push_back(JsonMember{std::move(key), std::move(value)});
                return true;
            });
        }
        --depth_;
        // An object read inside this one may have marked the same strings as its keys.
        keys.distinct = keys.distinct && objects_ == keys.serial;
        std::vector<JsonMember> members;
        members.reserve(roomFor(members_.size() - base));
        members.insert(members.end(),
                       std::make_move_iterator(members_.begin() + std::ptrdiff_t(base)),
                       std::make_move_iterator(members_.end()));
        members_.resize(base);
        if (!keys.distinct)
            return JsonValue(JsonObject(std::move(members)));
        JsonObject distinct(std::move(members), JsonObject::KeysDistinct());
        if (indexKeys_)
            distinct.prepareLookups();
        return JsonValue(std::move(distinct));
    }

    // The keys of the object being read. A key in the stored form is one entry of the string table
    // whatever the object, so a key met again in this object is an entry marked with its serial
    // already; while that never happens and every key is in the stored form, the keys differ, and
    // the object need not look for duplicates (half of a large parse's last tenth otherwise).
    struct KeysSeen {
        std::uint32_t serial;
        bool distinct;
    };

    static const QString &keyOf(StringTable::Entry &entry, KeysSeen &keys) {
        keys.distinct = keys.distinct && entry.stored && entry.keyOf != keys.serial;
        entry.keyOf = keys.serial;
        return entry.value;
    }

    // At an object's first member: reads each with `member` (at its key's quotation mark), up to
    // and past the object's closing brace. True once that is reached; false where `member` stops
    // the reading (returns false), which then leaves the text where it wants it.
    template <typename Member> bool membersToTheEnd(Member &&member) {
        for (;;) {
            if (p_ == end_ || *p_ != '"')
                failUnexpected();
            if (!member())
                return false;
            if (!another('}'))
                return true;
        }
    }

    // After an element or a member: true past a comma, another following; false past `close`.
    bool another(unsigned char close) {
        skipSpace();
        if (p_ != end_ && *p_ == ',') {
            ++p_;
            skipSpace();
            return true;
        }
        if (p_ == end_ || *p_ != close)
            failUnexpected();
        ++p_;
        return false;
    }

    // After a member's key: the colon and the blanks around it.
    void colon() {
        skipSpace();
        if (p_ == end_ || *p_ != ':')
            failUnexpected();
        ++p_;
        skipSpace();
    }

    // At the opening quotation mark: the string's bytes, the quotation marks passed.
    Scanned scanString() {
        const unsigned char *start = ++p_;
        std::uint64_t seen = 0; // every byte of the string OR-ed together, for its top bit
        bool escaped = false;
        for (;;) {
            p_ = findQuote(p_, end_, seen, escaped);
            if (p_ == end_)
                fail(JsonError::Fault::UnterminatedString);
            if (*p_ != '"')
                fail(JsonError::Fault::ControlCharacter);
            if (!escaped || !isEscaped(start, p_))
                break;
            seen |= *p_++;
        }
        const std::size_t length = std::size_t(p_ - start);
        ++p_;
        return Scanned{start, length, !escaped && (seen & kHighBits) == 0};
    }

    // At a member's start at or past the split: where it is the split's place, its members are
    // the other thread's, which read from there just as this one would have, and the object ends
    // where that part ended. Anything else (a guess inside a string, a failure in the part, which
    // this thread then meets and reports itself) leaves the reading to this thread.
    bool takeSplit(KeysSeen &keys) {
        // Kept to the parse's end, where the other thread finishes `sideWork`.
        taken_ = std::move(split_);
        SplitPart *part = taken_.get();
        if (p_ != part->at) {
            part->cancelled = true;
            return false;
        }
        part->readDone.wait();
        if (!part->end || depth_ + part->depth > kMaxJsonDepth)
            return false;
        members_.reserve(members_.size() + part->keys.size());
        for (std::size_t i = 0; i < part->keys.size(); ++i) {
            const Scanned &k = part->keys[i];
            members_.push_back(JsonMember{
                keyOf(strings_.intern(k.start, k.length, Role::Key,
                                      [&](std::uint64_t hash) { return makeKey(k, hash); }),
                      keys),
                std::move(part->values[i])});
        }
        p_ = part->end;
        return true;
    }

    QString make(const Scanned &s) {
        return s.plain ? QString::fromLatin1(reinterpret_cast<const char *>(s.start),
                                             static_cast<int>(s.length))
                       : decode(s.start, s.start + s.length);
    }

    // Whether the string just made (make(), decodeToScratch()) is spelt as the writer spells it.
    // Plain ASCII is, but for DEL, which the writer escapes.
    bool madeStored(const Scanned &s) const {
        return s.plain ? std::memchr(s.start, 0x7F, s.length) == nullptr : stored_;
    }

    StringTable::Decoded decoded(const Scanned &s) {
        QString value = make(s);
        return {std::move(value), madeStored(s)};
    }

    // A key, held once with the equal string of the parse this one shares with, if any: looked
    // for by its units, so that a key found there is never made a string of its own.
    StringTable::Decoded makeKey(const Scanned &s, std::uint64_t hash) {
        if (!sharing_)
            return decoded(s);
        const QStringView units = decodeToScratch(s);
        if (const QString *same = sharing_->find(hash, s.length, units))
            return {*same, madeStored(s)};
        return {units.toString(), madeStored(s)};
    }

    QString parseKey(KeysSeen &keys) {
        const Scanned s = scanString();
        return keyOf(strings_.intern(s.start, s.length, Role::Key,
                                     [&](std::uint64_t hash) { return makeKey(s, hash); }),
                     keys);
    }

    // An array's string: held once with every equal one.
    JsonValue element(const Scanned &s, std::uint64_t hash) {
        StringTable::Entry *found = strings_.afterCursor(s.start, s.length, Role::Element);
        if (!found)
            found = &strings_.intern(s.start, s.length, hash, Role::Element,
                                     [&](std::uint64_t) { return decoded(s); });
        return JsonValue(found->value);
    }

    void takePending(Pending &pending) {
        for (std::size_t i = 0; i < pending.count; ++i)
            values_.push_back(element(pending.strings[i], pending.hashes[i]));
        pending.count = 0;
    }

    // The units of a string's bytes (between its quotation marks), escapes resolved. The bytes
    // are valid UTF-8, checked before parsing.
    QString decode(const unsigned char *q, const unsigned char *e) {
        return decodeToScratch(q, e).toString();
    }

    // The units of a string, decoded into the scratch buffer: valid until its next use.
    QStringView decodeToScratch(const Scanned &s) {
        if (!s.plain)
            return decodeToScratch(s.start, s.start + s.length);
        scratch_.assign(s.start, s.start + s.length);
        return QStringView(scratch_.data(), qsizetype(s.length));
    }

    // Sets stored_: whether the bytes are the one spelling of the units the writer makes (see
    // madeStored() for plain strings, which are not decoded here).
    QStringView decodeToScratch(const unsigned char *q, const unsigned char *e) {
        scratch_.resize(std::size_t(e - q) + 1);
        char16_t *out = scratch_.data();
        bool stored = true;
        while (q < e) {
            const unsigned char c = *q;
            if (c == '\\') {
                const unsigned char kind = q[1];
                if (kind == 'u') {
                    if (e - q < 6)
                        failEscape(q);
                    const int a = kHex.value[q[2]], b = kHex.value[q[3]], c2 = kHex.value[q[4]],
                              d = kHex.value[q[5]];
                    if ((a | b | c2 | d) < 0)
                        failEscape(q);
                    const auto unit = static_cast<char16_t>((a << 12) | (b << 8) | (c2 << 4) | d);
                    // Lowercase digits (all have the 0x20 bit; A-F do not), and a unit the
                    // writer neither leaves as it is nor gives a short escape.
                    stored = stored && (q[2] & q[3] & q[4] & q[5] & 0x20) != 0 &&
                             writtenAsUnitEscape(unit);
                    *out++ = unit;
                    q += 6;
                    continue;
                }
                switch (kind) {
                case '/':
                    stored = false; // written as it is
                    *out++ = kind;
                    break;
                case '"':
                case '\\':
                    *out++ = kind;
                    break;
                case 'b':
                    *out++ = u'\b';
                    break;
                case 'f':
                    *out++ = u'\f';
                    break;
                case 'n':
                    *out++ = u'\n';
                    break;
                case 'r':
                    *out++ = u'\r';
                    break;
                case 't':
                    *out++ = u'\t';
                    break;
                default:
                    failEscape(q);
                }
                q += 2;
            } else if (c < 0x80) {
                stored = stored && c != 0x7F; // escaped by the writer
                *out++ = c;
                ++q;
            } else {
                stored = false; // written as escapes
                const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                char32_t cp = c & (0x7F >> length);
                for (int i = 1; i < length; ++i)
                    cp = (cp << 6) | (q[i] & 0x3F);
                q += length;
                if (cp >= 0x10000) {
                    cp -= 0x10000;
                    *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
                    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
                } else {
                    *out++ = static_cast<char16_t>(cp);
                }
            }
        }
        stored_ = stored;
        return QStringView(scratch_.data(), out - scratch_.data());
    }

    // Whether the writer puts the unit as \uXXXX: all but printable ASCII and the short escapes.
    static bool writtenAsUnitEscape(char16_t unit) {
        if (unit >= 0x7F)
            return true;
        if (unit >= 0x20)
            return false;
        return unit != u'\b' && unit != u'\t' && unit != u'\n' && unit != u'\f' && unit != u'\r';
    }

    [[noreturn]] void failEscape(const unsigned char *at) {
        p_ = at;
        fail(JsonError::Fault::InvalidEscape);
    }

    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    JsonValue parseNumber() {
        const unsigned char *start = p_;
        if (*p_ == '-')
            ++p_;
        if (p_ == end_ || !isDigit(*p_))
            failUnexpected();
        if (*p_ == '0')
            ++p_;
        else
            digits();
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            requireDigits();
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            requireDigits();
        }
        return JsonValue::number(QString::fromLatin1(reinterpret_cast<const char *>(start),
                                                     static_cast<int>(p_ - start)));
    }

    void digits() {
        while (p_ != end_ && isDigit(*p_))
            ++p_;
    }

    void requireDigits() {
        if (p_ == end_ || !isDigit(*p_))
            failUnexpected();
        digits();
    }

    const unsigned char *begin_;
    const unsigned char *p_;
    const unsigned char *end_;
    const StringTable *sharing_; // another parse's strings, which keys share
    const bool indexKeys_;       // ParseOptions::indexKeys
    std::size_t depth_ = 0;
    std::size_t deepest_ = 0;
    std::uint32_t objects_ = 0;       // objects begun so far; each one's serial
    bool stored_ = true;              // of the string decoded last: in the stored form
    std::vector<JsonValue> values_;   // elements of the arrays being read, innermost last
    std::vector<JsonMember> members_; // members of the objects being read, innermost last
    std::vector<char16_t> scratch_;
    StringTable strings_;
    BlockArena arena_;
    // Last: stopped before the rest goes.
    std::unique_ptr<SplitPart> split_; // started, not yet met
    std::unique_ptr<SplitPart> taken_; // met; its thread may still run `sideWork`
};

SplitPart::SplitPart(std::string_view text, const unsigned char *start,
                     const std::function<void()> &sideWork)
    : at(start), parser(std::make_unique<Parser>(text)) {
    thread = std::thread([this, sideWork] {
        try {
            parser->readMembers(*this);
        } catch (...) {
            end = nullptr; // the text before decides what it was
        }
        read.set_value();
        if (sideWork)
            sideWork();
    });
}

SplitPart::~SplitPart() {
    cancelled = true;
    if (thread.joinable())
        thread.join();
}

} // namespace

bool isBlank(std::string_view text) {
    for (char c : text)
        if (!isSpace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

StringHandOver::StringHandOver() = default;
StringHandOver::~StringHandOver() = default;

void StringHandOver::give(std::shared_ptr<const ParsedStrings> strings) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!taken_)
        strings_ = std::move(strings);
}

std::shared_ptr<const ParsedStrings> StringHandOver::take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    taken_ = true;
    return std::move(strings_);
}

JsonValue parseJson(std::string_view text, const ParseOptions &options) {
    if (isBlank(text))
        throw JsonError(JsonError::Kind::Blank);
    // Checked once, the whole text, before either thread reads a string of it.
    if (!isValidUtf8(text))
        throw JsonError(JsonError::Kind::NotUtf8);
    const std::shared_ptr<const ParsedStrings> sharing =
        options.shareStrings ? options.shareStrings->take() : nullptr;
    Parser parser(text, sharing ? &sharing->table : nullptr, options.indexKeys);
    const bool split = !options.oneThread && parser.splitInTwo(options.sideWork);
    JsonValue doc = parser.document();
    if (!split && options.sideWork)
        options.sideWork();
    if (options.keepStrings)
        options.keepStrings->give(parser.takeStrings());
    return doc;
}

} // namespace jsonq
