#pragma once

#include "JsonValue.h"
#include <string>

// The one text form every write uses: one line of pure ASCII JSON, ", " between members and
// elements, ": " after keys, every character outside U+0020..U+007E escaped (lowercase \uXXXX of
// its UTF-16 units, except the short escapes \b \f \n \r \t), "/" left as is, no final line break.
// `expectedSize` (the size of the text the value was read from, say) lets a large document be
// written into one allocation instead of a string that grows and copies itself many times.
std::string storeText(const JsonValue &value, std::size_t expectedSize = 0);
