#pragma once

#include "JsonValue.h"

#include <QByteArray>
#include <string>

namespace jsonq {

// The one text form every write uses: one line of pure ASCII JSON, ", " between members and
// elements, ": " after keys, every UTF-16 unit outside U+0020..U+007E escaped as lowercase \uXXXX
// (lone surrogates included), except the short escapes \b \f \n \r \t, "/" left as is, numbers as
// they were read, no final line break. `expectedSize` (the size of the text the value was read
// from, say) lets a large document be written into one allocation.
std::string storeText(const JsonValue &value, std::size_t expectedSize = 0);
// The same text, for a store to keep: what the text does not use is never touched, so it takes no
// memory.
QByteArray storeBytes(const JsonValue &value, std::size_t expectedSize = 0);

} // namespace jsonq

namespace tagstore {
using jsonq::storeBytes;
using jsonq::storeText;
} // namespace tagstore
