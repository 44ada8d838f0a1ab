#include "VirtualScreen.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

bool VirtualScreen::use(const QRect &geometry) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Lives as long as the program: the platform reads the file when the application starts.
    static QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder for the screen's configuration");
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QStringLiteral(R"({"screens": [{"name": "virtual", "x": %1, "y": %2, "width": %3,)"
                              R"( "height": %4, "logicalDpi": 96, "logicalBaseDpi": 96}]})")
                   .arg(geometry.x())
                   .arg(geometry.y())
                   .arg(geometry.width())
                   .arg(geometry.height())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return true;
#else
    // Qt 5's offscreen platform has one 800 x 600 screen, and a scale factor would round every odd
    // size a form has; its VNC platform takes a size (and serves it on a free port nobody uses).
    if (geometry.topLeft() != QPoint(0, 0))
        return false;
    // At 96 dots per inch, as the offscreen screen.
    const auto mm = [](int pixels) { return QByteArray::number(qRound(pixels * 25.4 / 96)); };
    qputenv("QT_QPA_PLATFORM", "vnc:size=" + QByteArray::number(geometry.width()) + 'x' +
                                   QByteArray::number(geometry.height()) + ":mmsize=" +
                                   mm(geometry.width()) + 'x' + mm(geometry.height()) + ":port=0");
    return true;
#endif
}
