#include "JsonParser.h"

#include "DocumentMemory.h"
#include "StoreError.h"
#include "Utf8.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/value_stack.hpp>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool isBlank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

// Builds the value the way json::parser does, except for fractions and exponents: Boost.JSON's own
// conversion may be off by one unit in the last place, so a hand-edited number would drift a little
// at every rewrite. They are converted again from their text, correctly rounded.
struct ValueBuilder {
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    explicit ValueBuilder(json::storage_ptr sp) : st(std::move(sp)) {}

    json::value_stack st;
    std::string number;      // the parts of a number cut by the end of a buffer
    bool outOfRange = false; // a number beyond what a double holds, such as 1e400

    bool on_document_begin(json::error_code &) { return true; }
    bool on_document_end(json::error_code &) { return true; }
    bool on_object_begin(json::error_code &) { return true; }
    bool on_object_end(std::size_t n, json::error_code &) {
        st.push_object(n);
        return true;
    }
    bool on_array_begin(json::error_code &) { return true; }
    bool on_array_end(std::size_t n, json::error_code &) {
        st.push_array(n);
        return true;
    }
    bool on_key_part(json::string_view s, std::size_t, json::error_code &) {
        st.push_chars(s);
        return true;
    }
    bool on_key(json::string_view s, std::size_t, json::error_code &) {
        st.push_key(s);
        return true;
    }
    bool on_string_part(json::string_view s, std::size_t, json::error_code &) {
        st.push_chars(s);
        return true;
    }
    bool on_string(json::string_view s, std::size_t, json::error_code &) {
        st.push_string(s);
        return true;
    }
    bool on_number_part(json::string_view s, json::error_code &) {
        number.append(s.data(), s.size());
        return true;
    }
    bool on_int64(std::int64_t i, json::string_view, json::error_code &) {
        number.clear();
        st.push_int64(i);
        return true;
    }
    bool on_uint64(std::uint64_t u, json::string_view, json::error_code &) {
        number.clear();
        st.push_uint64(u);
        return true;
    }
    bool on_double(double approximate, json::string_view s, json::error_code &ec) {
        number.append(s.data(), s.size());
        double d = approximate;
        const char *end = number.data() + number.size();
        const auto result = std::from_chars(number.data(), end, d);
        if (result.ec == std::errc::result_out_of_range) {
            if (std::fabs(approximate) >= 1) {
                outOfRange = true;
                ec = json::error::exponent_overflow;
                return false;
            }
            d = number.front() == '-' ? -0.0 : 0.0; // below the smallest double: rounds to zero
        } else if (result.ec != std::errc() || result.ptr != end) {
            d = approximate; // not expected for text the parser accepted as a number
        }
        number.clear();
        st.push_double(d);
        return true;
    }
    bool on_bool(bool b, json::error_code &) {
        st.push_bool(b);
        return true;
    }
    bool on_null(json::error_code &) {
        st.push_null();
        return true;
    }
    bool on_comment_part(json::string_view, json::error_code &) { return true; }
    bool on_comment(json::string_view, json::error_code &) { return true; }
};

} // namespace

JsonValue parseJson(std::string_view text) {
    if (isBlank(text))
        throw StoreError(StoreError::Kind::Blank, QStringLiteral("文件中没有任何内容"));

    json::parse_options options;
    options.max_depth = kMaxJsonDepth;
    json::basic_parser<ValueBuilder> parser(options, json::storage_ptr());
    // One arena per document: parsing and freeing a large document stay cheap. Its first block is
    // about the size of the text, so a large store takes few, large blocks.
    parser.handler().st.reset(
        json::make_shared_resource<json::monotonic_resource>(text.size(), documentBlocks()));
    json::error_code ec;
    // The whole text must be exactly one value: nothing may follow it.
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (!ec && used < text.size())
        ec = json::error::extra_data;
    if (ec) {
        if (!isValidUtf8(text))
            throw StoreError(StoreError::Kind::NotUtf8,
                             QStringLiteral("内容不是有效的 UTF-8 文本"));
        if (parser.handler().outOfRange)
            throw StoreError(StoreError::Kind::NotJson,
                             QStringLiteral("内容不是有效的 JSON（数字超出范围）"));
        throw StoreError(
            StoreError::Kind::NotJson,
            QStringLiteral("内容不是有效的 JSON（%1）").arg(QString::fromStdString(ec.message())));
    }
    return parser.handler().st.release();
}
