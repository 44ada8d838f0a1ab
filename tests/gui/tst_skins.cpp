// The skin menu on the real application: the Application object and the main window as start-up
// builds them, in a temporary program folder holding the deployed White sheet and icon.
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "app/Application.h"
#include "app/SkinSheets.h"
#include "app/Startup.h"
#include "windows/TableCells.h"
#include "windows/add_window.h"
#include "windows/edit_file_window.h"
#include "windows/edit_window.h"
#include "windows/openfile_window.h"
#include "windows/search_window.h"
#include "windows/select_window.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>
#include <memory>

namespace {

// Plain stands for no sheet at all: the expected result when White is chosen but its file cannot
// be used. The other three name sheets that have text.
enum class Skin { White, Dark, GrayDark, Plain };

// The cast is unchecked and holds because main() constructs an Application, which qApp then points
// to.
Application &app() {
    return *static_cast<Application *>(qApp);
}

// A store with enough tags and files that every table and list needs a scroll bar.
QByteArray bigStore() {
    // The names carry their JSON quotes from the start, so joining them with commas gives valid
    // arrays. Numbers are padded to two digits, "tag01" to "tag60".
    QStringList tags, files, entries;
    for (int i = 1; i <= 60; ++i)
        tags << QStringLiteral("\"tag%1\"").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 60; ++i) {
        const QString name = QStringLiteral("\"file%1.txt\"").arg(i, 2, 10, QLatin1Char('0'));
        files << name;
        // Each file gets two different tags, seven places apart and wrapping at 60: file01 has
        // tag02 and tag09, file60 has tag01 and tag08.
        entries << QStringLiteral("%1: [%2, %3]").arg(name, tags[i % 60], tags[(i + 7) % 60]);
    }
    return QStringLiteral("{\"mark_all\": [%1], \"mark\": {}, \"file\": {%2}, \"file_all\": [%3]}")
        .arg(tags.join(QStringLiteral(", ")), entries.join(QStringLiteral(", ")),
             files.join(QStringLiteral(", ")))
        .toUtf8();
}

// How light an area of a drawn window is: its mean luminance and its share of near-white pixels,
// both 0..1.
struct Lightness {
    double mean = 0;
    double brightShare = 0;
};

// grab() renders the window with its child widgets. The conversion to RGB32 is required by
// lightness(), which reads each scan line as an array of QRgb.
QImage drawn(QWidget *window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A null area, with width and height both zero, means the whole image. Any other area is clipped
// to the image, so the scan lines are never read out of bounds; one lying wholly outside leaves no
// pixels and gives zeros.
Lightness lightness(const QImage &image, QRect area = QRect()) {
    area = area.isNull() ? image.rect() : area.intersected(image.rect());
    double sum = 0;
    long bright = 0, count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            // The weights add up to 1, so white gives 1 and black 0. Pure green gives 0.7152,
            // which is below the 0.8 that counts as near-white.
            const double l =
                (0.2126 * qRed(line[x]) + 0.7152 * qGreen(line[x]) + 0.0722 * qBlue(line[x])) /
                255.0;
            sum += l;
            bright += l > 0.8 ? 1 : 0;
            ++count;
        }
    }
    return count ? Lightness{sum / count, double(bright) / count} : Lightness{};
}

// Records the warnings Qt gives about a style sheet it cannot fully use, while it lives.
class SheetWarnings {
public:
    // The message handler is a plain function with no object to reach, so the list and the earlier
    // handler live in function statics. Hence only one object may exist at a time: a second would
    // clear the list and store record() as its own predecessor, which would then call itself
    // without end.
    SheetWarnings() {
        seen().clear();
        previous() = qInstallMessageHandler(record);
    }
    ~SheetWarnings() { qInstallMessageHandler(previous()); }
    QStringList texts() const { return seen(); }

private:
    static QStringList &seen() {
        static QStringList texts;
        return texts;
    }
    static QtMessageHandler &previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    // Qt's "Unknown property" warning does not mention a style sheet, hence the third search word.
    // A warning on another subject that contains "property" is recorded too.
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtWarningMsg &&
            (text.contains(QLatin1String("style sheet"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("property"), Qt::CaseInsensitive)))
            seen() << text;
        // Every message is passed on, recorded or not, so the test log stays complete.
        previous()(type, context, text);
    }
};

} // namespace

// Needed to carry a Skin in a test data column. The macro specializes a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Skin)

class SkinsTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around every data row, so each row gets a fresh program
    // folder and main window.
    void init();
    void cleanup();

    void eachActionAppliesItsSheet_data();
    void eachActionAppliesItsSheet();
    void whiteRereadsTheEditedFile_data();
    void whiteRereadsTheEditedFile();
    void skinReachesEveryWindow_data();
    void skinReachesEveryWindow();
    void unreadableWhiteSheet_data();
    void unreadableWhiteSheet();
    void otherSuffixLeavesNoSheet_data();
    void otherSuffixLeavesNoSheet();
    void sheetsCoverEveryWidgetOfEveryWindow_data();
    void sheetsCoverEveryWidgetOfEveryWindow();

private:
    QString sheet(Skin skin) const;
    void choose(const QString &actionName);

    // The folder has to outlive the window that was started from it, so cleanup() releases these
    // three explicitly instead of leaving it to member order.
    std::unique_ptr<TempProgramFolder> folder_;
    std::unique_ptr<select_window> main_;
    std::unique_ptr<ModalWatcher> boxes_;
};

// The folder gets its sheet, store and paths before start-up runs, and the watcher exists by then
// too, so a box shown during start-up is counted. Clearing the application's sheet first makes the
// final comparison prove that start-up itself applied White, not that it was left from an earlier
// row.
void SkinsTest::init() {
    app().setStyleSheet(QString());
    folder_ = std::make_unique<TempProgramFolder>();
    folder_->installLooks();
    folder_->writeData(bigStore());
    folder_->writePaths("{}");
    boxes_ = std::make_unique<ModalWatcher>();
    main_ = Startup::prepare(app());
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    QCOMPARE(app().styleSheet(), sheet(Skin::White));
}

void SkinsTest::cleanup() {
    // Copied before the watcher goes. The comparison waits until the end because a failing
    // QCOMPARE returns at once and would skip the rest of the teardown.
    const QStringList shown = boxes_->texts();
    main_.reset();
    boxes_.reset();
    folder_.reset(); // last: it points the program paths elsewhere
    app().setStyleSheet(QString());
    // Every switch is silent, whatever it met.
    QCOMPARE(shown, QStringList());
}

// White is read from the folder on each call, so the result follows whatever the test has last
// written there. Plain gives a null string, which compares equal to an empty one.
QString SkinsTest::sheet(Skin skin) const {
    switch (skin) {
    case Skin::White:
        return QString::fromUtf8(folder_->read(QStringLiteral("Qss/qss.css")));
    case Skin::Dark:
        return SkinSheets::dark();
    case Skin::GrayDark:
        return SkinSheets::grayDark();
    case Skin::Plain:
        break;
    }
    return QString();
}

// Triggers the real menu action, so the program's own connection to the skin slot is tested as
// well. If the action is missing, the check ends only this helper: the test is marked failed, but
// its caller runs on.
void SkinsTest::choose(const QString &actionName) {
    QAction *action = main_->findChild<QAction *>(actionName);
    QVERIFY2(action, qPrintable(actionName));
    action->trigger();
}

void SkinsTest::eachActionAppliesItsSheet_data() {
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<Skin>("expected");

    QTest::newRow("White") << QStringList{"action1"} << Skin::White;
    QTest::newRow("Dark") << QStringList{"action2"} << Skin::Dark;
    QTest::newRow("GrayDark") << QStringList{"action3"} << Skin::GrayDark;
    // Choosing the same skin again must keep it, not toggle it off.
    QTest::newRow("Dark twice") << QStringList{"action2", "action2"} << Skin::Dark;
    QTest::newRow("Dark, then White") << QStringList{"action2", "action1"} << Skin::White;
    QTest::newRow("GrayDark, then Dark") << QStringList{"action3", "action2"} << Skin::Dark;
    QTest::newRow("Dark, then GrayDark") << QStringList{"action2", "action3"} << Skin::GrayDark;
}

void SkinsTest::eachActionAppliesItsSheet() {
    QFETCH(QStringList, chosen);
    QFETCH(Skin, expected);

    // The three sheets are whole and distinct, so a wrong pick cannot pass unnoticed.
    QVERIFY(!sheet(Skin::White).isEmpty());
    QVERIFY(!sheet(Skin::Dark).isEmpty());
    QVERIFY(!sheet(Skin::GrayDark).isEmpty());
    QVERIFY(sheet(Skin::White) != sheet(Skin::Dark));
    QVERIFY(sheet(Skin::White) != sheet(Skin::GrayDark));
    QVERIFY(sheet(Skin::Dark) != sheet(Skin::GrayDark));

    for (const QString &name : chosen)
        choose(name);
    QCOMPARE(app().styleSheet(), sheet(expected));
    // A sheet on the main window itself would take precedence over the application's and could
    // hide a later switch.
    QVERIFY(main_->styleSheet().isEmpty());
}

void SkinsTest::whiteRereadsTheEditedFile_data() {
    QTest::addColumn<QStringList>("before");

    // No action is needed here, since init() leaves White active. Choosing White again must still
    // read the file.
    QTest::newRow("White shown") << QStringList{};
    QTest::newRow("Dark shown") << QStringList{"action2"};
    QTest::newRow("GrayDark shown") << QStringList{"action3"};
}

void SkinsTest::whiteRereadsTheEditedFile() {
    QFETCH(QStringList, before);
    for (const QString &name : before)
        choose(name);

    // The Chinese comment makes the exact comparison below depend on the file being decoded as
    // UTF-8.
    const QByteArray edited = QStringLiteral("/* 改过的白色皮肤 */\n"
                                             "QPushButton { color: #123456; }\n")
                                  .toUtf8();
    folder_->write(QStringLiteral("Qss/qss.css"), edited);
    choose(QStringLiteral("action1"));

    QCOMPARE(app().styleSheet(), QString::fromUtf8(edited));
    // Equal text shows only that the sheet was stored. The button's palette shows that it took
    // effect on a widget that already existed.
    QCOMPARE(main_->pushButton->palette().color(QPalette::ButtonText), QColor(0x12, 0x34, 0x56));
}

// A dialog already open has to be restyled by the switch, while one opened afterwards has to pick
// up the current sheet when it is created. The two orders are tested separately.
void SkinsTest::skinReachesEveryWindow_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("openedFirst");
    QTest::addColumn<bool>("dark");

    QTest::newRow("Dark, dialog open") << "action2" << true << true;
    QTest::newRow("Dark, dialog opened after") << "action2" << false << true;
    QTest::newRow("GrayDark, dialog open") << "action3" << true << true;
    QTest::newRow("GrayDark, dialog opened after") << "action3" << false << true;
    QTest::newRow("White again, dialog open") << "action1" << true << false;
}

void SkinsTest::skinReachesEveryWindow() {
    QFETCH(QString, action);
    QFETCH(bool, openedFirst);
    QFETCH(bool, dark);

    if (!dark)
        choose(QStringLiteral("action2")); // so that White has something to replace
    if (openedFirst)
        gui::click(main_->pushButton_3);
    choose(action);
    if (!openedFirst)
        gui::click(main_->pushButton_3);

    // The main window owns the dialog through its form member. The cast also confirms that the
    // button opened the expected kind of window.
    auto *dialog = qobject_cast<add_window *>(main_->form.get());
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->styleSheet().isEmpty());
    for (QWidget *window : {static_cast<QWidget *>(main_.get()), static_cast<QWidget *>(dialog)}) {
        // The limits 0.35 and 0.8 leave a wide gap, so a half-styled window with a mean of, say,
        // 0.5 fails under either kind of skin.
        const Lightness seen = lightness(drawn(window));
        if (dark)
            QVERIFY2(seen.mean < 0.35, qPrintable(QString::number(seen.mean)));
        else
            QVERIFY2(seen.mean > 0.8, qPrintable(QString::number(seen.mean)));
    }
}

void SkinsTest::unreadableWhiteSheet_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("action");
    QTest::addColumn<Skin>("expected");

    // Three faults times three actions give nine rows, named like "missing, White". Only White
    // depends on the file, so the dark skins must come out unchanged.
    for (const char *fault : {"missing", "a folder", "not UTF-8"}) {
        const QString f = QString::fromLatin1(fault);
        QTest::addRow("%s, White", fault) << f << "action1" << Skin::Plain;
        QTest::addRow("%s, Dark", fault) << f << "action2" << Skin::Dark;
        QTest::addRow("%s, GrayDark", fault) << f << "action3" << Skin::GrayDark;
    }
}

void SkinsTest::unreadableWhiteSheet() {
    QFETCH(QString, fault);
    QFETCH(QString, action);
    QFETCH(Skin, expected);

    const QString cfg = folder_->filePath(QStringLiteral("Qss/qss.css"));
    // Every fault starts by removing the file. "missing" needs nothing more, and a folder can only
    // be made once the name is free. The bytes FF and FE used for the last fault never occur in
    // valid UTF-8.
    QVERIFY(QFile::remove(cfg));
    if (fault == QLatin1String("a folder"))
        QVERIFY(QDir().mkpath(cfg)); // exists, but no file can be read from it
    else if (fault == QLatin1String("not UTF-8"))
        folder_->write(QStringLiteral("Qss/qss.css"), QByteArray("QWidget { color: \xff\xfe; }"));

    choose(action);
    // For White the result must be empty: the sheet applied at start-up must not stay on when its
    // file can no longer be used.
    QCOMPARE(app().styleSheet(), sheet(expected));
    // The program goes on: the skin menu still works afterwards.
    choose(QStringLiteral("action3"));
    QCOMPARE(app().styleSheet(), sheet(Skin::GrayDark));
    QVERIFY(main_->isVisible());
}

void SkinsTest::otherSuffixLeavesNoSheet_data() {
    QTest::addColumn<QString>("name");

    QTest::newRow("action4") << "action4";
    QTest::newRow("action0") << "action0";
    // Begins with a valid name, as does the row with the trailing space, so a match on the first
    // seven characters alone would wrongly pick White.
    QTest::newRow("action12") << "action12";
    QTest::newRow("actionA") << "actionA";
    QTest::newRow("action1 with a space") << "action1 ";
    QTest::newRow("nothing after the prefix") << "action";
    QTest::newRow("shorter than the prefix") << "act";
    QTest::newRow("no name") << "";
}

void SkinsTest::otherSuffixLeavesNoSheet() {
    QFETCH(QString, name);

    // Dark goes on first so that there is a sheet to remove; the final check then shows that an
    // unknown name clears it instead of leaving it alone.
    choose(QStringLiteral("action2"));
    // The action lives on the stack although it has a parent. It is destroyed when the test
    // returns, before cleanup() deletes the main window, and so takes itself off the parent's
    // child list in time.
    QAction other(name, main_.get());
    other.setObjectName(name);
    connect(&other, &QAction::triggered, &app(), &Application::_slot_setStyle);
    other.trigger();
    QCOMPARE(app().styleSheet(), QString());
}

void SkinsTest::sheetsCoverEveryWidgetOfEveryWindow_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("dark");

    QTest::newRow("White") << "action1" << false;
    QTest::newRow("Dark") << "action2" << true;
    QTest::newRow("GrayDark") << "action3" << true;
}

// Every window the program shows, drawn with content and scroll bars. A dark skin that missed a
// kind of widget leaves it in the light plain look: a table, list, header, scroll bar, button or
// field drawn light inside the dark window.
void SkinsTest::sheetsCoverEveryWidgetOfEveryWindow() {
    QFETCH(QString, action);
    QFETCH(bool, dark);

    // Recording starts before the switch and goes on until all windows are shown, because Qt may
    // report a problem when it parses the sheet or only when it applies a rule to a widget.
    auto warnings = std::make_unique<SheetWarnings>();
    choose(action);

    gui::click(main_->pushButton_3);
    // Takes the dialog out of the main window, so this test owns it from here on and main_->form
    // is empty.
    std::unique_ptr<QDialog> tagList = std::move(main_->form);

    auto folder = std::make_unique<edit_window>();
    // The chooser is modal; the look only needs a filled table.
    folder->label_2->setText(folder_->path());
    QStringList tagged, untagged;
    for (int i = 0; i < 50; ++i) {
        tagged << QStringLiteral("file%1.txt").arg(i);
        untagged << QStringLiteral("other%1.txt").arg(i);
    }
    folder->tableWidget->setRowCount(50);
    TableCells::fillColumn(folder->tableWidget, 0, tagged);
    TableCells::fillColumn(folder->tableWidget, 1, untagged);

    auto editor = std::make_unique<edit_file_window>();
    editor->label->setText(QStringLiteral("file01.txt"));

    auto search = std::make_unique<search_window>();
    search->search_by_markname();
    search->start_search();

    auto openPath = std::make_unique<openfile_window>();
    openPath->lineEdit->setText(QDir::toNativeSeparators(folder_->filePath("file01.txt")));

    QMessageBox notice(QMessageBox::Information, QStringLiteral("通知"),
                       QStringLiteral("标签已存在！"), QMessageBox::Yes, main_.get());
    notice.setWindowModality(Qt::NonModal); // shown side by side with the rest, not answered
    // Its parent is the folder window, but it lives on the stack. Being declared later, it is
    // destroyed first; in the other order the parent would delete a stack object.
    QFileDialog chooser(folder.get(), QStringLiteral("选取文件夹"), folder_->path());
    // A native chooser is drawn by the platform, so neither the style sheet nor grab() would reach
    // it.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::Directory);
    // Qt honours this option only in Directory mode, which is set just above.
    chooser.setOption(QFileDialog::ShowDirsOnly);

    const QList<QWidget *> windows{main_.get(),  tagList.get(),  folder.get(), editor.get(),
                                   search.get(), openPath.get(), &notice,      &chooser};
    for (QWidget *window : windows) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Gives pending paint and style events time to run, so that late warnings are still recorded.
    QTest::qWait(50);
    const QStringList warned = warnings->texts();
    // Puts the earlier handler back before the check. If a check above returns early, the
    // unique_ptr does the same.
    warnings.reset();
    QVERIFY2(warned.isEmpty(), qPrintable(warned.join(QLatin1Char('\n'))));

    for (QWidget *window : windows) {
        const QString who = window->objectName() + QLatin1Char(' ') + window->windowTitle();
        // Styling is the application's alone.
        QVERIFY2(window->styleSheet().isEmpty(), qPrintable(who));
        for (const QWidget *child : window->findChildren<QWidget *>())
            QVERIFY2(child->styleSheet().isEmpty(), qPrintable(who + child->objectName()));

        const QImage image = drawn(window);
        const Lightness seen = lightness(image);
        const QString numbers =
            QStringLiteral("%1: mean %2, bright %3").arg(who).arg(seen.mean).arg(seen.brightShare);
        // With White only the window's mean is checked; the limits below apply to the dark skins.
        if (!dark) {
            QVERIFY2(seen.mean > 0.8, qPrintable(numbers));
            continue;
        }
        QVERIFY2(seen.mean < 0.35, qPrintable(numbers));
        // Catches a light patch too small to lift the mean. With a ground of 0.15 and 15% of the
        // pixels white, the mean is about 0.28 and passes, but the bright share of 0.15 does not.
        QVERIFY2(seen.brightShare < 0.12, qPrintable(numbers));
        // Widget by widget; light text on a dark ground stays well below the plain look's ~0.9.
        for (QWidget *child : window->findChildren<QWidget *>()) {
            // Skipped are child windows, such as the notice under the main window, since grab()
            // does not draw them; hidden widgets; and labels showing a picture, whose brightness
            // does not come from the sheet.
            const auto *label = qobject_cast<QLabel *>(child);
            if (child->isWindow() || !child->isVisibleTo(window) ||
                (label && !label->pixmap(Qt::ReturnByValue).isNull()))
                continue;
            // The position is mapped to the window because the image covers the whole window. A
            // child lying outside it measures zero and passes; one of zero size gives a null area,
            // so the whole window is measured, which is already known to be below 0.35.
            const QRect area(child->mapTo(window, QPoint(0, 0)), child->size());
            const Lightness part = lightness(image, area);
            // The limit is looser than the window's 0.35 because text can fill much of a small
            // widget.
            QVERIFY2(part.mean < 0.6,
                     qPrintable(QStringLiteral("%1: %2 %3 mean %4")
                                    .arg(who, child->metaObject()->className(), child->objectName())
                                    .arg(part.mean)));
        }
    }
}

int main(int argc, char **argv) {
    // The skins are switched on the program's own application object, so the test makes that
    // object itself where QTEST_MAIN would make a plain QApplication.
    Application app(argc, argv);
    // Fixes the font resolution at 96 dpi, so that text sizes, and with them the measured areas,
    // do not vary with the screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    SkinsTest test;
    // The exit status is the number of failed tests, 0 when all pass. The test object is declared
    // after the application and so is destroyed before it.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_skins.moc"
