#pragma once

#include "JsonValue.h"
#include <string_view>

// Deep enough for any hand-edited document, shallow enough that walking a parsed value recursively
// can never exhaust the stack.
constexpr std::size_t kMaxJsonDepth = 512;

// Parses the whole text as one JSON value. Throws StoreError: NotUtf8, Blank (nothing but white
// space), or NotJson (anything else that is not exactly one value, a byte-order mark included,
// nesting beyond kMaxJsonDepth, or a number too large to be written back).
JsonValue parseJson(std::string_view text);
