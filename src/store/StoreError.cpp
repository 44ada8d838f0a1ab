/*
 * Turns a JSON parser's error into a StoreError with a reason in Chinese; fromJson() picks by kind
 * and asks faultText() for the detail only when the text is not JSON.
 */
#include "store/StoreError.h"

#include "json/JsonError.h"
#include "json/JsonParser.h"

namespace {

QString faultText(jsonq::JsonError::Fault fault) {
    using Fault = jsonq::JsonError::Fault;
    switch (fault) {
    case Fault::TrailingContent:
        return QStringLiteral("值后面还有内容");
    case Fault::Incomplete:
        return QStringLiteral("内容不完整");
    case Fault::TooDeep:
        return QStringLiteral("嵌套超过 %1 层").arg(jsonq::kMaxJsonDepth);
    case Fault::UnterminatedString:
        return QStringLiteral("字符串没有结束");
    case Fault::ControlCharacter:
        return QStringLiteral("字符串中有未转义的控制字符");
    case Fault::InvalidEscape:
        return QStringLiteral("无效的转义");
    // None has no words of its own and shares the general text after the switch.
    case Fault::None:
    case Fault::UnexpectedCharacter:
        break;
    }
    return QStringLiteral("意外的字符");
}

} // namespace

StoreError StoreError::fromJson(const jsonq::JsonError &error) {
    switch (error.kind()) {
    case jsonq::JsonError::Kind::Blank:
        return StoreError(Kind::Blank, QStringLiteral("文件中没有任何内容"));
    case jsonq::JsonError::Kind::NotUtf8:
        return StoreError(Kind::NotUtf8, QStringLiteral("内容不是有效的 UTF-8 文本"));
    case jsonq::JsonError::Kind::NotJson:
        break;
    }
    // The message counts bytes from 1, so an offset of 0 is shown as byte 1.
    return StoreError(Kind::NotJson, QStringLiteral("内容不是有效的 JSON（第 %1 个字节：%2）")
                                         .arg(static_cast<qint64>(error.offset()) + 1)
                                         .arg(faultText(error.fault())));
}
