/*
 * Edits a comma-joined tag text: adding only appends, while removing rebuilds the text from its
 * trimmed parts.
 */
#include "rules/Selection.h"

namespace tagstore {

namespace {
const QChar comma = QLatin1Char(',');
}

QStringList rawParts(const QString &text) {
    return text.split(comma);
}

QStringList parseSelection(const QString &text) {
    QStringList parts;
    for (const QStringView part : QStringView(text).split(comma)) {
        const QStringView trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed.toString());
    }
    return parts;
}

bool alreadyChosen(const QString &text, const QString &tag) {
    // Untrimmed parts are compared, so "a, b" holds " b" but not "b".
    return rawParts(text).contains(tag);
}

QString withTag(const QString &text, const QString &tag) {
    return text + comma + tag;
}

QString withoutTag(const QString &text, const QString &tag) {
    QStringList parts = parseSelection(text);
    // Only the first match goes: ",a,b,a" without "a" becomes "b,a".
    parts.removeOne(tag);
    return parts.join(comma);
}

} // namespace tagstore
