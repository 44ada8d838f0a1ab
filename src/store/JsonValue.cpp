/*
 * Converts string lists to and from JSON arrays and gives checked access to the parts of a
 * document. The accessors return references into the document itself, so nothing is copied and
 * changes made through them change the document. A shape that does not fit is thrown as a BadShape
 * StoreError.
 */
#include "JsonValue.h"

#include "StoreError.h"

namespace jsonq {
namespace {

StoreError badShape(const QString &what) {
    return StoreError(StoreError::Kind::BadShape, QStringLiteral("数据的结构不对：%1").arg(what));
}

// `Object` may be const, and `auto &` passes that on, so one body serves both overloads of each
// accessor. The kind is checked here, before the callers' get_array() or get_object().
template <typename Object> auto &member(Object &doc, std::string_view key, json::kind kind) {
    auto it = doc.find(key);
    if (it == doc.end())
        throw badShape(QStringLiteral("缺少“%1”").arg(toQString(key)));
    if (it->value().kind() != kind)
        throw badShape(QStringLiteral("“%1”的类型不对").arg(toQString(key)));
    return it->value();
}

} // namespace

json::array toArray(const QStringList &list) {
    // Uses the default storage, so moving the result into a document with its own arena copies the
    // elements.
    json::array out;
    out.reserve(static_cast<size_t>(list.size()));
    for (const QString &s : list)
        out.emplace_back(toJson(s));
    return out;
}

json::object &rootObject(JsonValue &doc) {
    if (!doc.is_object())
        throw badShape(QStringLiteral("文档不是一个对象"));
    return doc.get_object();
}

const json::object &rootObject(const JsonValue &doc) {
    if (!doc.is_object())
        throw badShape(QStringLiteral("文档不是一个对象"));
    return doc.get_object();
}

json::array &arrayMember(json::object &doc, std::string_view key) {
    return member(doc, key, json::kind::array).get_array();
}

const json::array &arrayMember(const json::object &doc, std::string_view key) {
    return member(doc, key, json::kind::array).get_array();
}

json::object &objectMember(json::object &doc, std::string_view key) {
    return member(doc, key, json::kind::object).get_object();
}

const json::object &objectMember(const json::object &doc, std::string_view key) {
    return member(doc, key, json::kind::object).get_object();
}

QStringList stringList(const json::array &array, std::string_view what) {
    QStringList out;
    out.reserve(static_cast<int>(array.size()));
    for (const JsonValue &v : array) {
        // For ["a", 1] the second element throws, and no partial list is returned.
        if (!v.is_string())
            throw badShape(QStringLiteral("“%1”中有不是文字的元素").arg(toQString(what)));
        out.append(toQString(v.get_string()));
    }
    return out;
}

} // namespace jsonq
