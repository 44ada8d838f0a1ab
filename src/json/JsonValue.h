#pragma once

// The in-memory form of a document: JSON values whose objects are ordered maps at every level
// (members keep their order, a new member goes to the end, a member given a new value keeps its
// place, deleting takes a member out of the order).
//
// Strings are held as UTF-16 (QString), so a lone surrogate escape is held exactly, and equal
// strings of one parse are one shared string. A number keeps the text it was read as, so it is
// written back unchanged whatever its size or precision.
//
// A string value is a pointer to the toolkit's own block of a QString (its header and units),
// holding one of the block's references: nothing else is allocated for it, and a string handed
// to a window shares the block as a copied QString does.

#include <QString>
#include <QStringView>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace jsonq {

class JsonValue;
class JsonArray;
class BlockArena;
class JsonObject;

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// An array: one block holding its length and its elements; an empty array points at a shared
// empty block, so an array is never a null pointer (a value tells an array by that).
class JsonArray {
public:
    using iterator = JsonValue *;
    using const_iterator = const JsonValue *;

    JsonArray() noexcept = default;
    JsonArray(std::initializer_list<JsonValue> items);
    JsonArray(const JsonArray &other);
    JsonArray(JsonArray &&other) noexcept : block_(other.block_) { other.block_ = emptyBlock(); }
    JsonArray &operator=(const JsonArray &other);
    JsonArray &operator=(JsonArray &&other) noexcept;
    ~JsonArray();

    // An array of the `count` values at `first`, moved out of them; its block comes from `arena`.
    static JsonArray takeFrom(JsonValue *first, std::size_t count, BlockArena &arena);

    std::size_t size() const { return block_->size; }
    bool empty() const { return size() == 0; }
    void reserve(std::size_t n);
    iterator begin() { return items(); }
    iterator end();
    const_iterator begin() const { return items(); }
    const_iterator end() const;
    JsonValue &operator[](std::size_t i);
    const JsonValue &operator[](std::size_t i) const;
    void push_back(JsonValue v);
    template <typename... Args> JsonValue &emplace_back(Args &&...args);
    // Takes the element out; the ones after it move up.
    iterator erase(const_iterator it);

    friend bool operator==(const JsonArray &a, const JsonArray &b);

private:
    struct alignas(8) Block {
        std::uint32_t size;
        std::uint32_t capacity;
    };
    static Block *emptyBlock() { return &empty_; }
    JsonValue *items() const { return reinterpret_cast<JsonValue *>(block_ + 1); }
    JsonValue *appendSlot(); // room for one more element, not yet constructed
    void release() noexcept; // frees the block, its elements already gone

    static inline Block empty_ = {0, 0}; // never written: its capacity is 0
    Block *block_ = emptyBlock();
};

// One word: a pointer whose lowest three bits tell the kind (an array's are 0, its block being
// aligned), or, for null and the booleans, the bits alone.
class JsonValue {
public:
    JsonValue() noexcept : word_(kNull) {}
    JsonValue(std::nullptr_t) noexcept : word_(kNull) {}
    // Shares the string's units where they fit a value as they are (a parsed string's do).
    JsonValue(const QString &s) : word_(held(s) | kString) {}
    JsonValue(const char *utf8) : JsonValue(QString::fromUtf8(utf8)) {}
    JsonValue(JsonArray array) noexcept { new (&arr_) JsonArray(std::move(array)); }
    JsonValue(JsonObject object);
    JsonValue(const JsonValue &other);
    JsonValue(JsonValue &&other) noexcept : word_(other.word_) { other.word_ = kNull; }
    JsonValue &operator=(const JsonValue &other);
    JsonValue &operator=(JsonValue &&other) noexcept;
    ~JsonValue() {
        if ((kOwnsMemory >> (word_ & kTagBits)) & 1) // most values a parse destroys are moved-from
            clear();
    }

    static JsonValue boolean(bool b) noexcept;
    // `text` must be a number in JSON's grammar; it is written back exactly.
    static JsonValue number(const QString &text);

    Kind kind() const { return kKinds[word_ & kTagBits]; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }

    // Each of these requires the matching kind.
    bool toBool() const { return (word_ >> 3) != 0; }
    QString numberText() const { return textOf(word_); }
    QString string() const { return textOf(word_); }
    // The string's units, valid while the value holds them.
    QStringView stringView() const { return unitsOf(word_); }
    JsonArray &array() { return arr_; }
    const JsonArray &array() const { return arr_; }
    JsonObject &object() { return *reinterpret_cast<JsonObject *>(word_ & ~kTagBits); }
    const JsonObject &object() const {
        return *reinterpret_cast<const JsonObject *>(word_ & ~kTagBits);
    }

    friend bool operator==(const JsonValue &a, const JsonValue &b);
    friend bool operator!=(const JsonValue &a, const JsonValue &b) { return !(a == b); }

private:
    static constexpr std::uintptr_t kTagBits = 7;
    static constexpr std::uintptr_t kArray = 0, kBool = 1, kNumber = 2, kString = 3, kObject = 4,
                                    kNull = 5;
    static constexpr Kind kKinds[8] = {Kind::Array,  Kind::Bool, Kind::Number, Kind::String,
                                       Kind::Object, Kind::Null, Kind::Null,   Kind::Null};
    // The tags whose values hold memory: arrays, numbers, strings and objects.
    static constexpr unsigned kOwnsMemory =
        1u << kArray | 1u << kNumber | 1u << kString | 1u << kObject;

    template <typename T> static std::uintptr_t tagged(T *p, std::uintptr_t tag) {
        return reinterpret_cast<std::uintptr_t>(p) | tag;
    }
    // The address of a block holding `text`, with one reference taken for the value; 0 for an
    // empty string, which needs no block.
    static std::uintptr_t held(const QString &text);
    // Of a string or number value's word.
    static QString textOf(std::uintptr_t word);
    static QStringView unitsOf(std::uintptr_t word);
    static void releaseText(std::uintptr_t word) noexcept;
    static void retainText(std::uintptr_t word) noexcept;
    void clear() noexcept;

    // An array's block pointer is the word itself, so array() is the word seen as an array.
    union {
        std::uintptr_t word_;
        JsonArray arr_;
    };
};

inline JsonArray::iterator JsonArray::end() {
    return items() + size();
}
inline JsonArray::const_iterator JsonArray::end() const {
    return items() + size();
}
inline JsonValue &JsonArray::operator[](std::size_t i) {
    return items()[i];
}
inline const JsonValue &JsonArray::operator[](std::size_t i) const {
    return items()[i];
}

static_assert(sizeof(JsonValue) == sizeof(void *), "a value is one word");
static_assert(sizeof(JsonArray) == sizeof(void *), "an array is its block pointer");

template <typename... Args> JsonValue &JsonArray::emplace_back(Args &&...args) {
    JsonValue *slot = appendSlot();
    new (slot) JsonValue(std::forward<Args>(args)...);
    ++block_->size;
    return *slot;
}

// Where the arrays of one parse take their blocks: large chunks, each freed when the last array
// in it is gone, instead of one allocation per array. The count of arrays in a chunk is not
// atomic: a document and what is taken out of it stay in one thread at a time.
class BlockArena {
public:
    BlockArena() = default;
    BlockArena(const BlockArena &) = delete;
    BlockArena &operator=(const BlockArena &) = delete;
    ~BlockArena();

    // A block of `bytes` (a multiple of 8), or nullptr when it is too large for a chunk.
    void *allocate(std::size_t bytes);
    // Gives back a block allocate() returned.
    static void release(void *block) noexcept;

private:
    char *next_ = nullptr;
    char *end_ = nullptr;
    void *chunk_ = nullptr; // the chunk being filled; it counts as one more user of itself
};

struct JsonMember {
    QString key;
    JsonValue value;
};

// An ordered map. Lookups in a large object go through a hash index built when first needed and
// kept up to date by insertions; removing a member drops it until the next lookup.
class alignas(8) JsonObject {
public:
    // Below this size a straight search is as fast as hashing the key: no index.
    static constexpr std::size_t kIndexFrom = 8;

    using iterator = std::vector<JsonMember>::iterator;
    using const_iterator = std::vector<JsonMember>::const_iterator;

    JsonObject() = default;
    JsonObject(std::initializer_list<JsonMember> members);
    // Members as read: a key given twice keeps its first place and takes its last value.
    explicit JsonObject(std::vector<JsonMember> members);
    // Members whose keys are known to differ: nothing is looked for, and the index waits for the
    // first lookup, or prepareLookups().
    struct KeysDistinct {};
    JsonObject(std::vector<JsonMember> members, KeysDistinct) : members_(std::move(members)) {}
    // Builds the index of a large object now rather than at its first lookup.
    void prepareLookups() const {
        if (needsLookups())
            buildIndex();
    }
    // Whether a lookup would build the index first.
    bool needsLookups() const { return index_.empty() && members_.size() >= kIndexFrom; }
    // An index made apart from the object, for adoptLookups().
    class LookupIndex {
        friend class JsonObject;
        std::vector<std::uint32_t> slots_;
        std::size_t members_ = 0;
    };
    // Makes the index on any thread, while nothing changes the object (reading it, lookups
    // included, may go on meanwhile). Given up, and empty, once `stop` is set.
    LookupIndex makeLookups(const std::atomic<bool> &stop) const;
    // Gives the object the index, on the object's own thread, unless it has built one of its own
    // meanwhile.
    void adoptLookups(LookupIndex &&index) const;
    JsonObject(const JsonObject &other) : members_(other.members_) {}
    JsonObject(JsonObject &&other) noexcept = default;
    JsonObject &operator=(const JsonObject &other);
    JsonObject &operator=(JsonObject &&other) noexcept = default;

    std::size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }
    iterator begin() { return members_.begin(); }
    iterator end() { return members_.end(); }
    const_iterator begin() const { return members_.begin(); }
    const_iterator end() const { return members_.end(); }

    iterator find(const QString &key);
    const_iterator find(const QString &key) const;
    bool contains(const QString &key) const { return find(key) != end(); }
    // The value of `key`, or nothing.
    JsonValue *value(const QString &key);
    const JsonValue *value(const QString &key) const;

    // A new key goes to the end; an existing one keeps its place and takes the value.
    JsonValue &insert_or_assign(const QString &key, JsonValue value);
    // The value of `key`, added as null at the end when missing.
    JsonValue &operator[](const QString &key);
    // Takes the member out of the order; the others keep theirs.
    iterator erase(const_iterator it);
    bool erase(const QString &key);

    friend bool operator==(const JsonObject &a, const JsonObject &b) {
        return a.members_ == b.members_;
    }

private:
    std::size_t lookup(const QString &key) const; // position, or size() when missing
    void buildIndex() const;
    // Builds the index; `occupied(earlier, i)` is asked of each member `earlier` whose slot the
    // key of member `i` meets, and true leaves `i` out of the index.
    // `stopped()` is asked now and then; true gives up, leaving `index` incomplete, and false is
    // returned.
    template <typename Occupied, typename Stopped>
    bool fillIndex(std::vector<std::uint32_t> &index, Occupied &&occupied, Stopped &&stopped) const;
    void indexMember(std::size_t position) const;
    void removeDuplicates();

    std::vector<JsonMember> members_;
    // Open addressing: position + 1 of a member, 0 for an empty slot; empty when not built.
    mutable std::vector<std::uint32_t> index_;
};

inline bool operator==(const JsonMember &a, const JsonMember &b) {
    return a.key == b.key && a.value == b.value;
}

inline JsonValue JsonValue::boolean(bool b) noexcept {
    JsonValue v;
    v.word_ = kBool | std::uintptr_t(b) << 3;
    return v;
}

inline JsonValue JsonValue::number(const QString &text) {
    JsonValue v;
    v.word_ = held(text) | kNumber;
    return v;
}

// Whether two strings hold the same units. Equal strings of one parse share their units, so a
// match is mostly one comparison of pointers.
inline bool sameText(QStringView a, QStringView b) {
    return a.data() == b.data() ? a.size() == b.size() : a == b;
}

// Asks memory for the line holding `p`, which is soon to be read.
inline void prefetch(const void *p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    Q_UNUSED(p);
#endif
}

// The hash the object index uses, over the UTF-16 units.
std::uint64_t hashUnits(const QChar *units, std::size_t count);
// The same hash over raw bytes (the parser's text, before it is a string).
std::uint64_t hashBytes(const unsigned char *p, std::size_t n);

// Arrays and objects of this many elements or more are a store's large ones (`file_all`, `file`,
// the paths).
constexpr std::size_t kLargeCount = 4096;

// The room for the next element of a full array or object of `size` elements. Small ones double;
// a large one grows by an eighth, since it is mostly added to one name at a time and doubling
// would leave megabytes unused after one edit.
inline std::size_t grownCapacity(std::size_t size) {
    if (size < 4)
        return 4;
    return size < kLargeCount ? size * 2 : size + size / 8;
}

// The room a parse gives an object of `size` members. A large one gets a little to spare for the
// members the next saves add: the first would otherwise copy the whole object (3 MB at 100 000
// files) while the old one is still held.
inline std::size_t roomFor(std::size_t size) {
    return size < kLargeCount ? size : size + size / 64;
}

} // namespace jsonq
