#include "StorableText.h"

#include "StoreError.h"

namespace {

// `text` with every lone surrogate replaced by U+FFFD; `broken` tells whether there was one.
QString withLoneSurrogatesReplaced(const QString &text, bool &broken) {
    broken = false;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
            broken = true;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

bool isValidUtf16(const QString &text) {
    bool broken = false;
    withLoneSurrogatesReplaced(text, broken);
    return !broken;
}

void requireStorable(const QString &text, const QString &what) {
    bool broken = false;
    // Shown with the broken units replaced, so the user can still tell which entry it is.
    const QString shown = withLoneSurrogatesReplaced(text, broken);
    if (broken)
        throw StoreError(StoreError::Kind::Unstorable,
                         QStringLiteral("%1“%2”含有无法保存的字符").arg(what, shown));
}
