#pragma once

#include "json/JsonValue.h"
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

namespace jsonq {

// Deep enough for any hand-edited document, shallow enough that walking a parsed value recursively
// can never exhaust the stack: this many arrays and objects may be nested, not one more.
constexpr std::size_t kMaxJsonDepth = 512;

class ParsedStrings;

// Hands the strings one parse met to a later parse, on any threads: the path document is keyed by
// the tag document's names, and then holds each once for both documents instead of a second time.
class StringHandOver {
public:
    StringHandOver();
    ~StringHandOver();
    StringHandOver(const StringHandOver &) = delete;
    StringHandOver &operator=(const StringHandOver &) = delete;

    // Keeps the strings for take(), unless take() came first; they are dropped then.
    void give(std::shared_ptr<const ParsedStrings> strings);
    // What give() kept, if anything; after this, give() keeps nothing.
    std::shared_ptr<const ParsedStrings> take();

private:
    std::mutex mutex_;
    std::shared_ptr<const ParsedStrings> strings_;
    bool taken_ = false;
};

struct ParseOptions {
    // A large text is read on two threads unless this is set (a core left to a window being
    // filled).
    bool oneThread = false;
    // Run once during the parse: by the second thread once its part is read, as the first mostly
    // leaves that core idle from there, or else by the parsing thread after the parse. It must not
    // throw; a parse that fails may leave it undone.
    std::function<void()> sideWork;
    // Where set, the parse gives the strings it met to it once it has succeeded.
    std::shared_ptr<StringHandOver> keepStrings;
    // Where set, a key equal to a string taken from it is that string, held once for both.
    std::shared_ptr<StringHandOver> shareStrings;
    // Whether each large object builds its lookup index as it is read. Off where the first use of
    // the document may well look nothing up (the tag document read at start-up, which the first
    // window waits for); the index is then built at the first lookup.
    bool indexKeys = true;
};

// Parses the whole text as one JSON value. Throws JsonError: NotUtf8 (the bytes are not strict
// UTF-8), Blank (nothing but white space), or NotJson (anything else that is not exactly one
// value, a byte-order mark included, or nesting beyond kMaxJsonDepth). Escapes are read as the
// UTF-16 units they name, so a lone surrogate escape is kept as it is; numbers keep their text.
JsonValue parseJson(std::string_view text, const ParseOptions &options = ParseOptions());

// A text this large or larger is parsed on two threads (where the machine has two cores and
// ParseOptions::oneThread is not set): one reads a large object's members from secondThreadFrom()
// on while the calling thread reads the text before them. Below it, a thread costs more than it
// saves. That second thread is the parse's own (a std::thread, in JsonParser.cpp), started and
// joined within parseJson(): this layer knows nothing of the store's BackgroundJob.
constexpr std::size_t kSplitParseFrom = 1 << 20;

// Where, in a large text of `size` bytes, a second thread starts looking for a member of an object
// to read from. It reads on to that object's end; this one reads up to there, interning the
// strings the second one meets again, which leaves it the slower of the two per byte.
constexpr std::size_t secondThreadFrom(std::size_t size) {
    return size / 4;
}

// Whether the text is nothing but JSON's white space (blanks, tabs and line breaks), or empty.
bool isBlank(std::string_view text);

} // namespace jsonq
