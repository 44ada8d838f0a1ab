/*
 * Loads a text file whole, reporting failures as StoreError kinds with the path in the message.
 */
#include "app/CommonHelper.h"

#include "store/StoreError.h"
#include "json/Utf8.h"

#include <QDir>
#include <QFile>

QString CommonHelper::readQss(const QString &style) {
    QFile file(style);
    // Tested before opening, as a missing file would otherwise be reported as Unreadable.
    if (!file.exists())
        throw StoreError(StoreError::Kind::Missing,
                         QStringLiteral("找不到文件 %1").arg(QDir::toNativeSeparators(style)));
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(StoreError::Kind::Unreadable,
                         QStringLiteral("无法读取文件 %1").arg(QDir::toNativeSeparators(style)));
    const QByteArray bytes = file.readAll();
    // fromUtf8 does not fail on malformed bytes but substitutes replacement characters, so they
    // must be caught before decoding.
    if (!jsonq::isValidUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
        throw StoreError(
            StoreError::Kind::NotUtf8,
            QStringLiteral("文件 %1 不是有效的 UTF-8 文本").arg(QDir::toNativeSeparators(style)));
    return QString::fromUtf8(bytes);
}
