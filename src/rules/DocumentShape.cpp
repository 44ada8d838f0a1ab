/*
 * Checks the document's shape as its parts are fetched, throwing a StoreError on a mismatch. The
 * member accessors share one checked lookup and return references into the document, while the
 * list conversions build new containers.
 */
#include "rules/DocumentShape.h"

#include "store/StoreError.h"

namespace jsonq {
namespace {

StoreError badShape(const QString &what) {
    return StoreError(StoreError::Kind::BadShape, QStringLiteral("数据的结构不对：%1").arg(what));
}

// `Object` is deduced with its constness, so one body serves both overloads. The kind is checked
// here because array() and object() don't check it.
template <typename Object> auto &member(Object &doc, const QString &key, Kind kind) {
    auto *value = doc.value(key);
    if (!value)
        throw badShape(QStringLiteral("缺少“%1”").arg(key));
    if (value->kind() != kind)
        throw badShape(QStringLiteral("“%1”的类型不对").arg(key));
    return *value;
}

} // namespace

JsonArray toArray(const QStringList &list) {
    JsonArray out;
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QString &s : list)
        out.emplace_back(s);
    return out;
}

JsonObject &rootObject(JsonValue &doc) {
    if (!doc.isObject())
        throw badShape(QStringLiteral("文档不是一个对象"));
    return doc.object();
}

const JsonObject &rootObject(const JsonValue &doc) {
    if (!doc.isObject())
        throw badShape(QStringLiteral("文档不是一个对象"));
    return doc.object();
}

// The array lies in the member's own value, so adding a member to `doc` can move it and leave this
// reference dangling.
JsonArray &arrayMember(JsonObject &doc, const QString &key) {
    return member(doc, key, Kind::Array).array();
}

const JsonArray &arrayMember(const JsonObject &doc, const QString &key) {
    return member(doc, key, Kind::Array).array();
}

JsonObject &objectMember(JsonObject &doc, const QString &key) {
    return member(doc, key, Kind::Object).object();
}

const JsonObject &objectMember(const JsonObject &doc, const QString &key) {
    return member(doc, key, Kind::Object).object();
}

QStringList stringList(const JsonArray &array, const QString &what) {
    QStringList out;
    out.reserve(static_cast<int>(array.size()));
    for (const JsonValue &v : array) {
        // One element of another kind, null included, discards the whole list; an empty array
        // gives an empty list.
        if (!v.isString())
            throw badShape(QStringLiteral("“%1”中有不是文字的元素").arg(what));
        out.append(v.string());
    }
    return out;
}

} // namespace jsonq
