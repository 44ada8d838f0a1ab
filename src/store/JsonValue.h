#pragma once

// The in-memory form of a document. Boost.JSON objects keep their members in insertion order, a key
// read twice keeps its first place and takes its last value, and members removed with stable_erase
// leave the others in order: exactly the ordered maps the data files need.

#include <QString>
#include <QStringList>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>
#include <string_view>

namespace json = boost::json;
using JsonValue = json::value;

namespace jsonq {

inline QString toQString(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

inline json::string toJson(const QString &s) {
    const QByteArray utf8 = s.toUtf8();
    return json::string(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

json::array toArray(const QStringList &list);

// The document as an object; BadShape when it is something else.
json::object &rootObject(JsonValue &doc);
const json::object &rootObject(const JsonValue &doc);

// A member of the document that must be an array, or an object; BadShape when it is missing or of
// another type.
json::array &arrayMember(json::object &doc, std::string_view key);
const json::array &arrayMember(const json::object &doc, std::string_view key);
json::object &objectMember(json::object &doc, std::string_view key);
const json::object &objectMember(const json::object &doc, std::string_view key);

// The elements of an array that must hold only strings; BadShape naming `what` otherwise.
QStringList stringList(const json::array &array, std::string_view what);

} // namespace jsonq
