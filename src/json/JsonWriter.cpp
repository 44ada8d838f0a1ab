#include "json/JsonWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace jsonq {
namespace {

// What each UTF-16 unit becomes, in the low bytes of one word, and how many bytes that is, in its
// top byte: the unit itself, a short escape, or \uXXXX in lowercase. Looked up with no branch, so
// text mixing Chinese and ASCII costs no mispredictions; 512 KiB, built once.
class UnitForms {
public:
    UnitForms() : forms_(new std::uint64_t[0x10000]) {
        const char hex[] = "0123456789abcdef";
        for (unsigned unit = 0; unit < 0x10000; ++unit) {
            char text[8] = {'\\',
                            'u',
                            hex[unit >> 12],
                            hex[(unit >> 8) & 0xF],
                            hex[(unit >> 4) & 0xF],
                            hex[unit & 0xF],
                            0,
                            6};
            if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
                text[0] = static_cast<char>(unit);
                text[7] = 1;
            } else if (const char letter = shortEscape(unit)) {
                text[1] = letter;
                text[7] = 2;
            }
            std::memcpy(&forms_[unit], text, 8);
        }
    }
    std::uint64_t of(char16_t unit) const { return forms_[unit]; }

private:
    static char shortEscape(unsigned unit) {
        switch (unit) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case '\b':
            return 'b';
        case '\f':
            return 'f';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        default:
            return 0;
        }
    }
    std::unique_ptr<std::uint64_t[]> forms_;
};

const UnitForms &unitForms() {
    static const UnitForms forms;
    return forms;
}

using Parts = std::function<void(std::string_view)>;

// A save holds a part being made and the few its writing thread holds; two saves run at once in
// the file tag editor. A quarter of a megabyte keeps that to a few megabytes, and writes as fast
// as larger parts.
constexpr std::size_t kPartSize = std::size_t(256) << 10;

class Writer {
public:
    Writer() {
        text_.resize(256);
        out_ = text_.data();
    }
    // Hands the text to `parts` whenever a part is made, reusing the same room.
    explicit Writer(const Parts &parts) : parts_(&parts) {
        text_.resize(kPartSize);
        out_ = text_.data();
    }

    std::string finish() {
        text_.resize(std::size_t(out_ - text_.data()));
        return std::move(text_);
    }
    void finishParts() {
        if (out_ != text_.data())
            (*parts_)(std::string_view(text_.data(), std::size_t(out_ - text_.data())));
        out_ = text_.data();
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
            string(v.stringView());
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
        if (parts_) {
            finishParts();
            if (std::size_t(text_.size()) >= n)
                return;
        }
        const std::size_t used = std::size_t(out_ - text_.data());
        text_.resize(std::max(std::size_t(text_.size()) * 2, used + n));
        out_ = text_.data() + used;
    }

    void put(const char *s, std::size_t n) {
        reserve(n);
        std::memcpy(out_, s, n);
        out_ += n;
    }

    void number(const QString &text) {
        reserve(std::size_t(text.size()));
        for (const QChar c : text)
            *out_++ = static_cast<char>(c.unicode());
    }

    void string(QStringView s) {
        // Six bytes per unit at most, and each form is stored as a whole word: two bytes spare.
        reserve(std::size_t(s.size()) * 6 + 4);
        char *out = out_;
        *out++ = '"';
        const char16_t *p = reinterpret_cast<const char16_t *>(s.data());
        const char16_t *end = p + s.size();
        for (; p != end; ++p) {
            const std::uint64_t form = forms_.of(*p);
            std::memcpy(out, &form, 8);
            out += reinterpret_cast<const unsigned char *>(&form)[7];
        }
        *out++ = '"';
        out_ = out;
    }

    const UnitForms &forms_ = unitForms();
    const Parts *parts_ = nullptr;
    std::string text_;
    char *out_;
};

} // namespace

std::string storeText(const JsonValue &value) {
    Writer writer;
    writer.value(value);
    return writer.finish();
}

void storeTextInParts(const JsonValue &value, const std::function<void(std::string_view)> &parts) {
    Writer writer(parts);
    writer.value(value);
    writer.finishParts();
}

} // namespace jsonq
