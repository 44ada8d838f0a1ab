#include "json/JsonValue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <malloc.h>
#endif
#include <new>

namespace jsonq {

// A string value's block is a QString's: Qt 6 keeps a string's size beside its block pointer, not
// in the block, so a value only takes a block whose capacity is its size (as a parsed string's,
// made to its exact size, is), and reads the size from the capacity; any other string is copied
// into such a block first. Qt 5 keeps the size in the block. Neither takes a string that only
// views another's buffer: it is copied.
namespace {

#if QT_VERSION_MAJOR >= 6
using Block = QTypedArrayData<char16_t>;

char16_t *unitsIn(QArrayData *block) {
    return Block::dataStart(block, alignof(Block::AlignmentDummy));
}

QArrayData *blockAt(std::uintptr_t address) {
    return reinterpret_cast<QArrayData *>(address);
}

std::uintptr_t blockOf(const QString &text) {
    // Only the block's count of references changes, which a const QString's copy changes too.
    QString::DataPointer &data = const_cast<QString &>(text).data_ptr();
    const qsizetype size = text.size();
    QArrayData *block = data.d_ptr();
    if (block && block->allocatedCapacity() == size && data.data() == unitsIn(block)) {
        block->ref();
        return reinterpret_cast<std::uintptr_t>(block);
    }
    QArrayData *made = Block::allocate(size).first;
    if (!made)
        throw std::bad_alloc();
    // Written through the block, which the value keeps: the allocator's own pointer to the units
    // is declared fresh memory, so writes through it, never read through it again, may be dropped.
    char16_t *units = unitsIn(made);
    std::memcpy(units, text.constData(), std::size_t(size) * sizeof(char16_t));
    units[size] = u'\0';
    return reinterpret_cast<std::uintptr_t>(made);
}

QStringView unitsAt(std::uintptr_t address) {
    QArrayData *block = blockAt(address);
    return QStringView(unitsIn(block), block->allocatedCapacity());
}

void retainBlock(std::uintptr_t address) noexcept {
    blockAt(address)->ref();
}

QString stringAt(std::uintptr_t address) {
    retainBlock(address);
    QArrayData *block = blockAt(address);
    return QString(QString::DataPointer(static_cast<Block *>(block), unitsIn(block),
                                        block->allocatedCapacity()));
}

void dropBlock(std::uintptr_t address) noexcept {
    if (!blockAt(address)->deref())
        Block::deallocate(blockAt(address));
}
#else
QStringData *blockAt(std::uintptr_t address) {
    return reinterpret_cast<QStringData *>(address);
}

std::uintptr_t blockOf(const QString &text) {
    QStringData *block = const_cast<QString &>(text).data_ptr();
    QString copy;
    // Not a block that holds its units itself (a view of another's buffer), or not to be shared.
    if (!block->ref.isSharable() || block->offset != qptrdiff(sizeof(QStringData))) {
        copy = QString(text.constData(), text.size());
        block = copy.data_ptr();
    }
    block->ref.ref();
    return reinterpret_cast<std::uintptr_t>(block);
}

QStringView unitsAt(std::uintptr_t address) {
    QStringData *block = blockAt(address);
    return QStringView(block->data(), block->size);
}

void retainBlock(std::uintptr_t address) noexcept {
    blockAt(address)->ref.ref();
}

QString stringAt(std::uintptr_t address) {
    retainBlock(address);
    return QString(QStringDataPtr{blockAt(address)});
}

void dropBlock(std::uintptr_t address) noexcept {
    if (!blockAt(address)->ref.deref())
        QStringData::deallocate(blockAt(address));
}
#endif

} // namespace

std::uintptr_t JsonValue::held(const QString &text) {
    const std::uintptr_t address = text.isEmpty() ? 0 : blockOf(text);
    Q_ASSERT((address & kTagBits) == 0);
    return address;
}

QString JsonValue::textOf(std::uintptr_t word) {
    const std::uintptr_t address = word & ~kTagBits;
    return address ? stringAt(address) : QString();
}

QStringView JsonValue::unitsOf(std::uintptr_t word) {
    const std::uintptr_t address = word & ~kTagBits;
    return address ? unitsAt(address) : QStringView();
}

void JsonValue::retainText(std::uintptr_t word) noexcept {
    if (const std::uintptr_t address = word & ~kTagBits)
        retainBlock(address);
}

void JsonValue::releaseText(std::uintptr_t word) noexcept {
    if (const std::uintptr_t address = word & ~kTagBits)
        dropBlock(address);
}

JsonValue::JsonValue(JsonObject object)
    : word_(tagged(new JsonObject(std::move(object)), kObject)) {}

JsonValue::JsonValue(const JsonValue &other) : word_(other.word_) {
    switch (word_ & kTagBits) {
    case kNumber:
    case kString:
        retainText(word_);
        break;
    case kArray:
        new (&arr_) JsonArray(other.arr_);
        break;
    case kObject:
        word_ = tagged(new JsonObject(other.object()), kObject);
        break;
    default: // null and the booleans are their bits
        break;
    }
}

JsonValue &JsonValue::operator=(const JsonValue &other) {
    if (this != &other) {
        JsonValue copy(other); // the old value may hold `other`
        *this = std::move(copy);
    }
    return *this;
}

JsonValue &JsonValue::operator=(JsonValue &&other) noexcept {
    if (this != &other) {
        // `other` may live inside this value: take it out before the old value goes.
        const std::uintptr_t taken = other.word_;
        other.word_ = kNull;
        clear();
        word_ = taken;
    }
    return *this;
}

void JsonValue::clear() noexcept {
    switch (word_ & kTagBits) {
    case kNumber:
    case kString:
        releaseText(word_);
        break;
    case kArray:
        arr_.~JsonArray();
        break;
    case kObject:
        delete &object();
        break;
    default:
        break;
    }
    word_ = kNull;
}

bool operator==(const JsonValue &a, const JsonValue &b) {
    if (a.word_ == b.word_) // the same null, boolean, shared string, block or object
        return true;
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Kind::Null:
    case Kind::Bool:
        return false; // their bits differ
    case Kind::Number:
    case Kind::String:
        return sameText(a.stringView(), b.stringView());
    case Kind::Array:
        return a.arr_ == b.arr_;
    case Kind::Object:
        return a.object() == b.object();
    }
    return false;
}

// Arrays: an element is one word that stays valid wherever it is stored, so a block grows with
// realloc.

namespace {

constexpr std::size_t kHeader = 8;
constexpr std::uint32_t kInArena = 0x80000000u; // in the capacity: the block is an arena's
constexpr std::size_t kChunk = std::size_t(256) << 10;

struct alignas(16) ChunkHeader {
    std::size_t users; // arrays in the chunk, plus one while an arena fills it
};

ChunkHeader *chunkOf(void *block) {
    return reinterpret_cast<ChunkHeader *>(reinterpret_cast<std::uintptr_t>(block) &
                                           ~std::uintptr_t(kChunk - 1));
}

// A chunk aligned on its own size, so that a block finds its chunk by masking its address. The C
// runtime on Windows has no aligned_alloc: its own pair of calls does the same there.
void *allocateChunk() {
#ifdef _WIN32
    return _aligned_malloc(kChunk, kChunk);
#else
    return std::aligned_alloc(kChunk, kChunk);
#endif
}

void freeChunk(void *chunk) noexcept {
#ifdef _WIN32
    _aligned_free(chunk);
#else
    std::free(chunk);
#endif
}

void dropUser(ChunkHeader *chunk) noexcept {
    if (--chunk->users == 0)
        freeChunk(chunk);
}

void *allocateBlock(void *old, std::size_t capacity) {
    void *p = std::realloc(old, kHeader + capacity * sizeof(JsonValue));
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

JsonArray::JsonArray(std::initializer_list<JsonValue> items) {
    reserve(items.size());
    for (const JsonValue &v : items)
        emplace_back(v);
}

JsonArray::JsonArray(const JsonArray &other) {
    reserve(other.size());
    for (const JsonValue &v : other)
        emplace_back(v);
}

JsonArray &JsonArray::operator=(const JsonArray &other) {
    if (this != &other)
        *this = JsonArray(other);
    return *this;
}

JsonArray &JsonArray::operator=(JsonArray &&other) noexcept {
    if (this != &other) {
        Block *taken = other.block_; // `other` may live inside this array
        other.block_ = emptyBlock();
        this->~JsonArray();
        block_ = taken;
    }
    return *this;
}

JsonArray::~JsonArray() {
    JsonValue *p = items();
    for (std::uint32_t i = 0; i < block_->size; ++i)
        p[i].~JsonValue();
    release();
}

void JsonArray::release() noexcept {
    if (block_ == emptyBlock())
        return;
    if (block_->capacity & kInArena)
        BlockArena::release(block_);
    else
        std::free(block_);
    block_ = emptyBlock();
}

JsonArray JsonArray::takeFrom(JsonValue *first, std::size_t count, BlockArena &arena) {
    JsonArray out;
    if (count == 0)
        return out;
    if (void *block = arena.allocate(kHeader + count * sizeof(JsonValue))) {
        out.block_ = static_cast<Block *>(block);
        out.block_->size = 0;
        out.block_->capacity = static_cast<std::uint32_t>(count) | kInArena;
    } else {
        out.reserve(count);
    }
    std::memcpy(static_cast<void *>(out.items()), first, count * sizeof(JsonValue));
    for (std::size_t i = 0; i < count; ++i)
        new (first + i) JsonValue(); // the bytes moved: the sources hold nothing now
    out.block_->size = static_cast<std::uint32_t>(count);
    return out;
}

void JsonArray::reserve(std::size_t n) {
    const std::uint32_t capacity = block_->capacity & ~kInArena;
    if (n <= capacity)
        return;
    if (n >= kInArena)
        throw std::bad_alloc();
    const std::uint32_t size = block_->size;
    if (block_ == emptyBlock()) {
        block_ = static_cast<Block *>(allocateBlock(nullptr, n));
    } else if (block_->capacity & kInArena) {
        // An arena's block cannot grow in place: the elements move to a block of their own.
        Block *own = static_cast<Block *>(allocateBlock(nullptr, n));
        std::memcpy(static_cast<void *>(own + 1), block_ + 1, size * sizeof(JsonValue));
        BlockArena::release(block_);
        block_ = own;
    } else {
        block_ = static_cast<Block *>(allocateBlock(block_, n));
    }
    block_->size = size;
    block_->capacity = static_cast<std::uint32_t>(n);
}

JsonValue *JsonArray::appendSlot() {
    const std::size_t n = size();
    if (n == (block_->capacity & ~kInArena))
        reserve(grownCapacity(n));
    return items() + n;
}

void JsonArray::push_back(JsonValue v) {
    emplace_back(std::move(v));
}

JsonArray::iterator JsonArray::erase(const_iterator it) {
    JsonValue *at = items() + (it - items());
    at->~JsonValue();
    const std::size_t after = std::size_t(end() - at - 1);
    std::memmove(static_cast<void *>(at), at + 1, after * sizeof(JsonValue));
    --block_->size;
    return at;
}

BlockArena::~BlockArena() {
    if (chunk_)
        dropUser(static_cast<ChunkHeader *>(chunk_));
}

void *BlockArena::allocate(std::size_t bytes) {
    if (bytes > kChunk / 4)
        return nullptr;
    if (std::size_t(end_ - next_) < bytes) {
        void *chunk = allocateChunk();
        if (!chunk)
            throw std::bad_alloc();
        new (chunk) ChunkHeader{1};
        if (chunk_)
            dropUser(static_cast<ChunkHeader *>(chunk_));
        chunk_ = chunk;
        next_ = static_cast<char *>(chunk) + sizeof(ChunkHeader);
        end_ = static_cast<char *>(chunk) + kChunk;
    }
    void *block = next_;
    next_ += bytes;
    ++static_cast<ChunkHeader *>(chunk_)->users;
    return block;
}

void BlockArena::release(void *block) noexcept {
    dropUser(chunkOf(block));
}

bool operator==(const JsonArray &a, const JsonArray &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace jsonq
