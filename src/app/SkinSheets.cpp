#include "app/SkinSheets.h"

#include <QFile>

// Resources of a static library are registered by hand before their first use.
static void registerSkins() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(skins);
        return true;
    }();
    (void)registered;
}

namespace {
QString readResource(const QString &name) {
    registerSkins();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
} // namespace

QString SkinSheets::dark() {
    return readResource(QStringLiteral(":/skins/dark.qss"));
}
QString SkinSheets::grayDark() {
    return readResource(QStringLiteral(":/skins/graydark.qss"));
}
