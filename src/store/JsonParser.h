#pragma once

#include "JsonValue.h"
#include <functional>
#include <string_view>

namespace jsonq {

// Deep enough for any hand-edited document, shallow enough that walking a parsed value recursively
// can never exhaust the stack: this many arrays and objects may be nested, not one more.
constexpr std::size_t kMaxJsonDepth = 512;

// Parses the whole text as one JSON value. Throws StoreError: NotUtf8 (the bytes are not strict
// UTF-8), Blank (nothing but white space), or NotJson (anything else that is not exactly one
// value, a byte-order mark included, or nesting beyond kMaxJsonDepth). Escapes are read as the
// UTF-16 units they name, so a lone surrogate escape is kept as it is; numbers keep their text.
// A large text is read on two threads unless `oneThread` (a core left to a window being filled).
// `alongside`, when given, is run once during the parse: by the second thread once its part is
// read, as the first mostly leaves that core idle from there, or else by this thread after the
// parse. It must not throw; a parse that fails may leave it undone.
JsonValue parseJson(std::string_view text, bool oneThread = false,
                    const std::function<void()> &alongside = nullptr);

// Where, in a large text of `size` bytes, a second thread starts looking for a member of an object
// to read from. It reads on to that object's end; this one reads up to there, interning the
// strings the second one meets again, which leaves it the slower of the two per byte.
constexpr std::size_t secondThreadFrom(std::size_t size) {
    return size / 4;
}

// Whether the text is nothing but JSON's white space (blanks, tabs and line breaks), or empty.
bool isBlank(std::string_view text);

} // namespace jsonq

namespace tagstore {
using jsonq::isBlank;
using jsonq::kMaxJsonDepth;
using jsonq::parseJson;
using jsonq::secondThreadFrom;
} // namespace tagstore
