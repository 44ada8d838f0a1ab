#include "StoreText.h"

#include "StoreError.h"

#include <boost/json/serialize.hpp>
#include <charconv>
#include <cmath>

namespace {

void appendUnit(std::string &out, unsigned unit) {
    static const char hex[] = "0123456789abcdef";
    const char escape[6] = {'\\',
                            'u',
                            hex[(unit >> 12) & 0xF],
                            hex[(unit >> 8) & 0xF],
                            hex[(unit >> 4) & 0xF],
                            hex[unit & 0xF]};
    out.append(escape, 6);
}

void appendCodePoint(std::string &out, unsigned cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        appendUnit(out, 0xD800 + (cp >> 10));
        appendUnit(out, 0xDC00 + (cp & 0x3FF));
    } else {
        appendUnit(out, cp);
    }
}

// Decodes one multi-byte UTF-8 sequence at p and advances p. Strings reach the writer as valid
// UTF-8 (parsed or converted from Qt text); a damaged sequence still yields U+FFFD, never a crash.
unsigned decode(const unsigned char *&p, const unsigned char *end) {
    const unsigned char c = *p;
    int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (length == 0 || end - p < length) {
        ++p;
        return 0xFFFD;
    }
    unsigned cp = c & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return 0xFFFD;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += length;
    return cp > 0x10FFFF ? 0xFFFD : cp;
}

inline bool isPlain(unsigned char c) {
    return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\';
}

void appendString(std::string &out, std::string_view s) {
    out.push_back('"');
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const auto *end = p + s.size();
    while (p < end) {
        const auto *run = p;
        while (p < end && isPlain(*p))
            ++p;
        out.append(reinterpret_cast<const char *>(run), static_cast<size_t>(p - run));
        if (p == end)
            break;
        const unsigned char c = *p;
        const char *shortEscape = nullptr;
        switch (c) {
        case '"':
            shortEscape = "\\\"";
            break;
        case '\\':
            shortEscape = "\\\\";
            break;
        case '\b':
            shortEscape = "\\b";
            break;
        case '\f':
            shortEscape = "\\f";
            break;
        case '\n':
            shortEscape = "\\n";
            break;
        case '\r':
            shortEscape = "\\r";
            break;
        case '\t':
            shortEscape = "\\t";
            break;
        default:
            break;
        }
        if (shortEscape) {
            out.append(shortEscape, 2);
            ++p;
        } else if (c < 0x80) {
            appendUnit(out, c); // other control characters and U+007F
            ++p;
        } else {
            appendCodePoint(out, decode(p, end));
        }
    }
    out.push_back('"');
}

template <typename Int> void appendInteger(std::string &out, Int n) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    out.append(buffer, result.ptr);
}

void appendValue(std::string &out, const JsonValue &v) {
    switch (v.kind()) {
    case json::kind::null:
        out += "null";
        break;
    case json::kind::bool_:
        out += v.get_bool() ? "true" : "false";
        break;
    case json::kind::int64:
        appendInteger(out, v.get_int64());
        break;
    case json::kind::uint64:
        appendInteger(out, v.get_uint64());
        break;
    case json::kind::double_:
        if (!std::isfinite(v.get_double()))
            throw StoreError(StoreError::Kind::BadShape,
                             QStringLiteral("数据中有无法写成 JSON 的数字"));
        out += json::serialize(v); // shortest text that reads back as the same double
        break;
    case json::kind::string:
        appendString(out, v.get_string());
        break;
    case json::kind::array: {
        out.push_back('[');
        bool first = true;
        for (const JsonValue &e : v.get_array()) {
            if (!first)
                out += ", ";
            first = false;
            appendValue(out, e);
        }
        out.push_back(']');
        break;
    }
    case json::kind::object: {
        out.push_back('{');
        bool first = true;
        for (const auto &m : v.get_object()) {
            if (!first)
                out += ", ";
            first = false;
            appendString(out, m.key());
            out += ": ";
            appendValue(out, m.value());
        }
        out.push_back('}');
        break;
    }
    }
}

} // namespace

std::string storeText(const JsonValue &value, std::size_t expectedSize) {
    std::string out;
    if (expectedSize > 0)
        out.reserve(expectedSize + expectedSize / 8 + 64); // room for a little growth
    appendValue(out, value);
    return out;
}
