// Windows on a screen smaller than their forms: a window that fits keeps its form's size, a larger
// one is shrunk to the screen's available area and centred there, with every button in reach.
#include "TempProgramFolder.h"
#include "VirtualScreen.h"
#include "windows/add_window.h"
#include "windows/edit_file_window.h"
#include "windows/edit_window.h"
#include "windows/openfile_window.h"
#include "windows/search_window.h"
#include "windows/select_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Not at the origin, so that centring is seen to take the screen's place into account. Qt 5's
// offscreen platform has its own 800 x 600 screen at (0, 0) only.
const QRect kScreen(100, 50, 1024, 700);

using Make = std::function<std::unique_ptr<QWidget>()>;

template <typename Window> Make make() {
    return [] { return std::unique_ptr<QWidget>(new Window); };
}

// What the window manager's frame is reckoned at before a window is shown.
QMargins reckonedFrame(const QWidget *window) {
    const int side = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return QMargins(side, side + title, side, side);
}

} // namespace

Q_DECLARE_METATYPE(Make)

class ScreenFitTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { configured_ = VirtualScreen::use(kScreen); }

private slots:
    void initTestCase();
    void fitsTheScreen_data();
    void fitsTheScreen();

private:
    static bool configured_;
    std::unique_ptr<TempProgramFolder> program;
};

bool ScreenFitTest::configured_ = false;

void ScreenFitTest::initTestCase() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QVERIFY(configured_);
    QCOMPARE(area, kScreen);
#else
    QVERIFY(!configured_);
    QCOMPARE(area, QRect(0, 0, 800, 600));
#endif
    program = std::make_unique<TempProgramFolder>();
    program->writeData(R"({"mark_all": ["A"], "file_all": ["a"], "mark": {}, "file": {"a": []}})");
    program->writePaths("{}");
}

void ScreenFitTest::fitsTheScreen_data() {
    QTest::addColumn<Make>("make");
    QTest::addColumn<QSize>("form");
    QTest::newRow("main window") << make<select_window>() << QSize(455, 381);
    QTest::newRow("tag list dialog") << make<add_window>() << QSize(650, 705);
    QTest::newRow("folder window") << make<edit_window>() << QSize(950, 867);
    QTest::newRow("file tag editor") << make<edit_file_window>() << QSize(1376, 1066);
    QTest::newRow("search window") << make<search_window>() << QSize(1457, 1028);
    QTest::newRow("open-path dialog") << make<openfile_window>() << QSize(598, 222);
}

void ScreenFitTest::fitsTheScreen() {
    QFETCH(Make, make);
    QFETCH(QSize, form);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::unique_ptr<QWidget> window = make();
    const QMargins frame = reckonedFrame(window.get());
    const QRect framed(window->pos(), window->size().grownBy(frame));
    const bool fits = form.grownBy(frame).width() <= area.width() &&
                      form.grownBy(frame).height() <= area.height();
    if (fits) {
        QCOMPARE(window->size(), form);
    } else {
        QVERIFY2(area.contains(framed), qPrintable(QStringLiteral("%1 x %2 at (%3, %4)")
                                                       .arg(framed.width())
                                                       .arg(framed.height())
                                                       .arg(framed.x())
                                                       .arg(framed.y())));
        QVERIFY(qAbs(framed.center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(framed.center().y() - area.center().y()) <= 1);
        // Shrunk no more than the screen asks.
        QCOMPARE(window->width(), qMin(form.width(), area.width() - frame.left() - frame.right()));
        QCOMPARE(window->height(),
                 qMin(form.height(), area.height() - frame.top() - frame.bottom()));
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (fits)
        return; // placed by the window manager (here: the platform puts it at the origin)
    QVERIFY(area.contains(window->frameGeometry()));
    // Every button can be reached on the screen.
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible())
            continue;
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(area.contains(at), qPrintable(button->objectName()));
    }
}

QTEST_MAIN(ScreenFitTest)
#include "tst_screen_fit.moc"
