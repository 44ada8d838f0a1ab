#pragma once

#include "json/JsonValue.h"

#include <functional>
#include <string>
#include <string_view>

namespace jsonq {

// The one text form every write uses: one line of pure ASCII JSON, ", " between members and
// elements, ": " after keys, every UTF-16 unit outside U+0020..U+007E escaped as lowercase \uXXXX
// (lone surrogates included), except the short escapes \b \f \n \r \t, "/" left as is, numbers as
// they were read, no final line break.
std::string storeText(const JsonValue &value);
// The same text, handed to `parts` in order, a quarter of a megabyte or so at a time as it is
// made: a large document is written out without its whole text in memory.
void storeTextInParts(const JsonValue &value, const std::function<void(std::string_view)> &parts);

} // namespace jsonq
