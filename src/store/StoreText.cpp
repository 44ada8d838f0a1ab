/*
 * Turns a JSON value into ASCII text. storeText() makes a Writer, whose value() walks the tree
 * recursively and puts each piece at out_, a raw pointer into text_; finish() then cuts the buffer
 * to what was written. The buffer is sized ahead of its content, so room has to be reserved before
 * anything is stored through out_: the writes themselves check nothing.
 */
#include "StoreText.h"

#include <algorithm>
#include <cstring>

namespace jsonq {
namespace {

// Two lowercase hexadecimal digits of every byte.
struct HexPairs {
    char digits[256][2];
    constexpr HexPairs() : digits() {
        const char hex[] = "0123456789abcdef";
        for (int i = 0; i < 256; ++i) {
            digits[i][0] = hex[i >> 4];
            digits[i][1] = hex[i & 0xF];
        }
    }
};
constexpr HexPairs kHexPairs;

// What a unit below U+0080 becomes: itself (0), a short escape letter, or 'u' for \u00XX.
struct AsciiEscapes {
    char escape[128];
    constexpr AsciiEscapes() : escape() {
        // Control characters and U+007F start as 'u', everything else as 0. The short escapes
        // overwrite their entries afterwards, so they must follow this loop.
        for (int i = 0; i < 128; ++i)
            escape[i] = i < 0x20 || i == 0x7F ? 'u' : 0;
        escape[int('"')] = '"';
        escape[int('\\')] = '\\';
        escape[int('\b')] = 'b';
        escape[int('\f')] = 'f';
        escape[int('\n')] = 'n';
        escape[int('\r')] = 'r';
        escape[int('\t')] = 't';
    }
};
constexpr AsciiEscapes kAsciiEscapes;

class Writer {
public:
    explicit Writer(std::size_t expected) {
        // An eighth more than expected plus 64 bytes leaves room for some added escapes: 800 gives
        // 964.
        text_.resize(expected > 0 ? expected + expected / 8 + 64 : 256);
        out_ = text_.data();
    }

    std::string finish() {
        // The next line moves the text out, so the writer is spent after this call.
        text_.resize(std::size_t(out_ - text_.data()));
        return std::move(text_);
    }

    void value(const JsonValue &v) {
        switch (v.kind()) {
        case Kind::Null:
            put("null", 4);
            break;
        case Kind::Bool:
            if (v.toBool())
                put("true", 4);
            else
                put("false", 5);
            break;
        case Kind::Number:
            number(v.numberText());
            break;
        case Kind::String:
            string(v.string());
            break;
        case Kind::Array: {
            put("[", 1);
            bool first = true;
            for (const JsonValue &e : v.array()) {
                if (!first)
                    put(", ", 2);
                first = false;
                value(e);
            }
            put("]", 1);
            break;
        }
        case Kind::Object: {
            put("{", 1);
            bool first = true;
            for (const JsonMember &m : v.object()) {
                if (!first)
                    put(", ", 2);
                first = false;
                string(m.key);
                put(": ", 2);
                value(m.value);
            }
            put("}", 1);
            break;
        }
        }
    }

private:
    void reserve(std::size_t n) {
        if (std::size_t(text_.data() + text_.size() - out_) >= n)
            return;
        // resize() may move the buffer, so the position is kept as an offset and out_ is rebuilt
        // from it. With 256 bytes, 250 of them used and 602 needed, the new size is max(512, 852)
        // = 852.
        const std::size_t used = std::size_t(out_ - text_.data());
        text_.resize(std::max(text_.size() * 2, used + n));
        out_ = text_.data() + used;
    }

    void put(const char *s, std::size_t n) {
        reserve(n);
        std::memcpy(out_, s, n);
        out_ += n;
    }

    void number(const QString &text) {
        reserve(std::size_t(text.size()));
        // Each unit is narrowed to one byte, which keeps its value only for ASCII number text.
        for (const QChar c : text)
            *out_++ = static_cast<char>(c.unicode());
    }

    void string(const QString &s) {
        // The worst case is six bytes for each unit plus the two quotes. Reserving it once lets
        // the loop write through a local pointer with no further checks.
        reserve(std::size_t(s.size()) * 6 + 2);
        char *out = out_;
        *out++ = '"';
        const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
        const char16_t *end = p + s.size();
        for (; p != end; ++p) {
            const char16_t unit = *p;
            if (unit < 0x80) {
                const char escape = kAsciiEscapes.escape[unit];
                if (escape == 0) {
                    *out++ = static_cast<char>(unit);
                    continue;
                }
                if (escape != 'u') {
                    out[0] = '\\';
                    out[1] = escape;
                    out += 2;
                    continue;
                }
            }
            out[0] = '\\';
            out[1] = 'u';
            std::memcpy(out + 2, kHexPairs.digits[unit >> 8], 2);
            std::memcpy(out + 4, kHexPairs.digits[unit & 0xFF], 2);
            out += 6;
        }
        *out++ = '"';
        out_ = out;
    }

    std::string text_;
    char *out_;
};

} // namespace

std::string storeText(const JsonValue &value, std::size_t expectedSize) {
    Writer writer(expectedSize);
    writer.value(value);
    return writer.finish();
}

} // namespace jsonq
