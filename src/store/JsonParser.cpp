#include "JsonParser.h"

#include "StoreError.h"
#include "Utf8.h"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parser.hpp>
#include <cmath>

namespace {

bool isBlank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

// 1e400 parses as infinity, which no JSON text can express, so such a document could never be
// written back.
bool hasInfinity(const JsonValue &v) {
    switch (v.kind()) {
    case json::kind::double_:
        return !std::isfinite(v.get_double());
    case json::kind::array:
        for (const JsonValue &e : v.get_array())
            if (hasInfinity(e))
                return true;
        return false;
    case json::kind::object:
        for (const auto &m : v.get_object())
            if (hasInfinity(m.value()))
                return true;
        return false;
    default:
        return false;
    }
}

} // namespace

JsonValue parseJson(std::string_view text) {
    if (isBlank(text))
        throw StoreError(StoreError::Kind::Blank, QStringLiteral("文件中没有任何内容"));

    json::parse_options options;
    options.max_depth = kMaxJsonDepth;
    json::parser parser(json::storage_ptr(), options);
    // One arena per document: parsing and freeing a large document stay cheap.
    parser.reset(json::make_shared_resource<json::monotonic_resource>());
    json::error_code ec;
    parser.write(text.data(), text.size(), ec); // the whole text must be exactly one value
    if (ec) {
        if (!isValidUtf8(text))
            throw StoreError(StoreError::Kind::NotUtf8,
                             QStringLiteral("内容不是有效的 UTF-8 文本"));
        throw StoreError(
            StoreError::Kind::NotJson,
            QStringLiteral("内容不是有效的 JSON（%1）").arg(QString::fromStdString(ec.message())));
    }
    JsonValue value = parser.release();
    if (hasInfinity(value))
        throw StoreError(StoreError::Kind::NotJson,
                         QStringLiteral("内容不是有效的 JSON（数字超出范围）"));
    return value;
}
