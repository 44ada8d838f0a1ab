#pragma once

// A document from its text and back, as the tests write them: the bytes as the parser reads them,
// the stored form as the writer writes it.

#include "json/JsonParser.h"
#include "json/JsonValue.h"
#include "json/JsonWriter.h"

#include <QByteArray>
#include <string_view>

namespace testdoc {

inline std::string_view view(const QByteArray &bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline jsonq::JsonValue parse(const QByteArray &text) {
    return jsonq::parseJson(view(text));
}

inline QByteArray write(const jsonq::JsonValue &value) {
    return QByteArray::fromStdString(jsonq::storeText(value));
}

} // namespace testdoc
