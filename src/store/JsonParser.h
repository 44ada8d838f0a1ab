#pragma once

#include "JsonValue.h"
#include <string_view>

namespace jsonq {

// Deep enough for any hand-edited document, shallow enough that walking a parsed value recursively
// can never exhaust the stack: this many arrays and objects may be nested, not one more.
constexpr std::size_t kMaxJsonDepth = 512;

// Parses the whole text as one JSON value. Throws StoreError: NotUtf8 (the bytes are not strict
// UTF-8), Blank (nothing but white space), or NotJson (anything else that is not exactly one
// value, a byte-order mark included, or nesting beyond kMaxJsonDepth). Escapes are read as the
// UTF-16 units they name, so a lone surrogate escape is kept as it is; numbers keep their text.
JsonValue parseJson(std::string_view text);

// Whether the text is nothing but JSON's white space (blanks, tabs and line breaks), or empty.
bool isBlank(std::string_view text);

} // namespace jsonq

namespace tagstore {
using jsonq::isBlank;
using jsonq::kMaxJsonDepth;
using jsonq::parseJson;
} // namespace tagstore
