#include "app/Application.h"

#include "app/CommonHelper.h"
#include "app/SkinSheets.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"
#include "windows/SlotGuard.h"

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

void Application::_slot_setStyle() {
    SlotGuard::run(nullptr, [this] { switchSkin(); });
}

void Application::switchSkin() {
    // All three sheets are fetched before the look changes. An unreadable White sheet leaves the
    // plain look for White and does not stand in the way of the other two.
    QString white;
    bool whiteRead = true;
    try {
        white = CommonHelper::readQss(ProgramPaths::cfgpath());
    } catch (const StoreError &) {
        whiteRead = false;
    }
    const QString dark = SkinSheets::dark();
    const QString grayDark = SkinSheets::grayDark();

    setStyleSheet(QString());
    const QString suffix = sender() ? sender()->objectName().mid(6) : QString();
    if (suffix == QLatin1String("1") && whiteRead)
        setStyleSheet(white);
    else if (suffix == QLatin1String("2"))
        setStyleSheet(dark);
    else if (suffix == QLatin1String("3"))
        setStyleSheet(grayDark);
}
