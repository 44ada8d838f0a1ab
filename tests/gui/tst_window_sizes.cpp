// Every window opens at its form's size in every skin: no sheet may push a layout's minimum size
// past it. Measured with a CJK font, whose glyphs are what makes the Chinese texts wide.
#include "TempProgramFolder.h"
#include "VirtualScreen.h"
#include "app/SkinSheets.h"
#include "windows/add_window.h"
#include "windows/edit_file_window.h"
#include "windows/edit_window.h"
#include "windows/openfile_window.h"
#include "windows/search_window.h"
#include "windows/select_window.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

enum class Skin { White, Dark, GrayDark };

QString sheet(const TempProgramFolder &program, Skin skin) {
    switch (skin) {
    case Skin::White:
        return QString::fromUtf8(program.read(QStringLiteral("Qss/qss.css")));
    case Skin::Dark:
        return SkinSheets::dark();
    case Skin::GrayDark:
        return SkinSheets::grayDark();
    }
    return QString();
}

using Make = std::function<std::unique_ptr<QWidget>()>;

template <typename Window> Make make() {
    return [] { return std::unique_ptr<QWidget>(new Window); };
}

} // namespace

Q_DECLARE_METATYPE(Skin)
Q_DECLARE_METATYPE(Make)

class WindowSizesTest : public QObject {
    Q_OBJECT
public:
    // A screen that holds every window at its form's size (the platform's own is smaller).
    static void initMain() {
        if (!VirtualScreen::use(QRect(0, 0, 1600, 1200)))
            qFatal("no 1600 x 1200 screen");
    }

private slots:
    void initTestCase();
    void cleanup();
    void opensAtTheFormsSize_data();
    void opensAtTheFormsSize();

private:
    std::unique_ptr<TempProgramFolder> program;
};

void WindowSizesTest::initTestCase() {
    const QStringList chinese = QFontDatabase().families(QFontDatabase::SimplifiedChinese);
    if (chinese.isEmpty())
        QSKIP("no font with Chinese glyphs is installed (fonts-noto-cjk, say): the widths of the "
              "windows' texts depend on one");
    // The size desktops give their interface font (Qt's own default on Linux and Windows' too).
    // The offscreen platform's default is 12 pt, at which the footer line of the main window and
    // the open-path dialog's instruction alone, with no sheet at all, are wider than their forms.
    QFont font(chinese.first());
    font.setPointSize(9);
    QApplication::setFont(font);
    program = std::make_unique<TempProgramFolder>();
    program->installLooks();
    program->writeData(R"({"mark_all": ["A"], "file_all": ["a"], "mark": {}, "file": {"a": []}})");
    program->writePaths("{}");
}

void WindowSizesTest::cleanup() {
    qApp->setStyleSheet(QString());
}

void WindowSizesTest::opensAtTheFormsSize_data() {
    QTest::addColumn<Make>("make");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Skin>("skin");

    const struct {
        const char *name;
        Make make;
        QSize size;
    } windows[] = {
        {"main window", make<select_window>(), {455, 381}},
        {"tag list dialog", make<add_window>(), {650, 705}},
        {"folder window", make<edit_window>(), {950, 867}},
        {"file tag editor", make<edit_file_window>(), {1376, 1066}},
        {"search window", make<search_window>(), {1457, 1028}},
        {"open-path dialog", make<openfile_window>(), {598, 222}},
    };
    const struct {
        const char *name;
        Skin skin;
    } skins[] = {{"White", Skin::White}, {"Dark", Skin::Dark}, {"GrayDark", Skin::GrayDark}};
    for (const auto &w : windows)
        for (const auto &s : skins)
            QTest::addRow("%s, %s", w.name, s.name) << w.make << w.size << s.skin;
}

void WindowSizesTest::opensAtTheFormsSize() {
    QFETCH(Make, make);
    QFETCH(QSize, size);
    QFETCH(Skin, skin);
    qApp->setStyleSheet(sheet(*program, skin));
    const std::unique_ptr<QWidget> window = make();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->size(), size);
    const QSize least = window->minimumSizeHint();
    QVERIFY2(least.width() <= size.width() && least.height() <= size.height(),
             qPrintable(
                 QStringLiteral("needs at least %1 x %2").arg(least.width()).arg(least.height())));
}

QTEST_MAIN(WindowSizesTest)
#include "tst_window_sizes.moc"
