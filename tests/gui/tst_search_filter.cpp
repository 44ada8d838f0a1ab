// The search window's filter on the real window: what the typed text shows in either mode, the
// keys that open, leave and act from the filter, and that clicks on what it shows work as before.
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "windows/openfile_window.h"
#include "windows/search_window.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>
#include <memory>

namespace {

// Names in ASCII of mixed case and in Chinese; "photo.jpg" has no path and is no key of `file`.
const QByteArray kData =
    R"({"mark_all": ["Alpha", "beta", "\u62a5\u544a", "BETA2", "\u9879\u76ee\u62a5\u544a"],
    "file_all": ["Report.docx", "report-2.pdf", "\u62a5\u544a 2024.docx",
                 "\u9879\u76ee\u62a5\u544a.txt", "photo.jpg", "REPORT_final.txt", "b c.txt"],
    "mark": {},
    "file": {"Report.docx": ["Alpha"], "report-2.pdf": ["beta", "Alpha"],
             "\u62a5\u544a 2024.docx": ["\u62a5\u544a"], "REPORT_final.txt": ["BETA2"],
             "b c.txt": []}})";
const QByteArray kPaths = R"({"Report.docx": "C:/r/Report.docx", "report-2.pdf": "/r/report-2.pdf",
    "REPORT_final.txt": "/r/REPORT_final.txt", "b c.txt": "/r/b c.txt"})";

const QStringList kNames{"Report.docx",
                         "report-2.pdf",
                         QStringLiteral("报告 2024.docx"),
                         QStringLiteral("项目报告.txt"),
                         "photo.jpg",
                         "REPORT_final.txt",
                         "b c.txt"};
const QStringList kTags{"Alpha", "beta", QStringLiteral("报告"), "BETA2",
                        QStringLiteral("项目报告")};

const QString kBackspace = QStringLiteral("\b");

QLineEdit *filterOf(const search_window &w) {
    return w.listWidget->findChild<QLineEdit *>(QStringLiteral("filterEdit"));
}

// Types each key into whatever has the focus, as a user does: characters by their text (Chinese
// included), "\b" as Backspace.
void typeKeys(const QStringList &keys) {
    for (const QString &key : keys) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (key == kBackspace)
            QTest::keyClick(focus, Qt::Key_Backspace);
        else
            for (const QChar c : key)
                gui::typeText(focus, QString(c));
    }
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

int rowOf(const QListWidget *list, const QString &text) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == text)
            return row;
    return -1;
}

// A tag document publishing `count` names, every fifth in Chinese, with `files` as its `file`.
QStringList publishNames(const TempProgramFolder &folder, int count, const QByteArray &files) {
    QStringList names;
    QByteArray list;
    for (int i = 0; i < count; ++i) {
        names << (i % 5 == 0 ? QStringLiteral("报告 %1.docx").arg(i)
                             : QStringLiteral("F%1.txt").arg(i));
        list += (i ? ", \"" : "\"") + names.last().toUtf8() + "\"";
    }
    folder.writeData(R"({"mark_all": [], "file_all": [)" + list + R"(], "mark": {}, "file": )" +
                     files + "}");
    return names;
}

// The names that hold `text`, as the filter compares.
QStringList namesHolding(const QStringList &names, const QString &text) {
    QStringList out;
    for (const QString &name : names)
        if (name.contains(text, Qt::CaseInsensitive))
            out << name;
    return out;
}

// The list as it stands once a refill has added its last slice and nothing more comes.
QStringList settledTexts(QListWidget *list) {
    for (int same = 0, count = -1; same < 5; ++same) {
        QTest::qWait(10);
        if (std::exchange(count, list->count()) != list->count())
            same = 0;
    }
    return gui::itemTexts(list);
}

openfile_window *openDialog(const search_window &w) {
    return qobject_cast<openfile_window *>(w.form.get());
}

} // namespace

class SearchFilterTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void hiddenUntilTyped();
    void typedTextShowsEntries_data();
    void typedTextShowsEntries();
    void laidOverTheListBottom();
    void typingInTheListGoesOnInTheFilter();
    void inputMethodTextOpensIt();
    void keysThatDoNotOpenIt_data();
    void keysThatDoNotOpenIt();
    void ctrlFOpensItAnywhere();
    void escapeShowsEverythingAgain_data();
    void escapeShowsEverythingAgain();
    void modeEntryClosesIt_data();
    void modeEntryClosesIt();
    void clicksOnFilteredEntries();
    void tagModeSelectionThroughTheFilter();
    void downGoesToTheFirstEntry();
    void returnActsOnTheFirstEntry_data();
    void returnActsOnTheFirstEntry();
    void longList();
    void longerListFilledInSlices();

private:
    std::unique_ptr<search_window> shownWindow();
    // Focuses the left list and types the keys there; the first opens the filter.
    void filter(search_window &w, const QStringList &keys);

    std::unique_ptr<TempProgramFolder> folder_;
    std::unique_ptr<ModalWatcher> watcher_;
};

void SearchFilterTest::init() {
    folder_ = std::make_unique<TempProgramFolder>();
    folder_->writeData(kData);
    folder_->writePaths(kPaths);
    watcher_ = std::make_unique<ModalWatcher>();
}

void SearchFilterTest::cleanup() {
    watcher_.reset();
    folder_.reset();
}

std::unique_ptr<search_window> SearchFilterTest::shownWindow() {
    auto w = std::make_unique<search_window>();
    w->show();
    if (!QTest::qWaitForWindowActive(w.get()))
        qFatal("the search window was never activated");
    return w;
}

void SearchFilterTest::filter(search_window &w, const QStringList &keys) {
    w.listWidget->setFocus();
    QVERIFY(w.listWidget->hasFocus());
    typeKeys(keys);
}

void SearchFilterTest::hiddenUntilTyped() {
    auto w = shownWindow();
    QLineEdit *edit = filterOf(*w);
    QVERIFY(edit);
    QVERIFY(!edit->isVisible());
    QCOMPARE(edit->placeholderText(), QStringLiteral("筛选…"));
    QCOMPARE(gui::itemTexts(w->listWidget), kNames);
}

// Every row types its first key into the list, which opens the filter with that key in it; the
// rest go into the filter.
void SearchFilterTest::typedTextShowsEntries_data() {
    QTest::addColumn<bool>("tagMode");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("one letter, either case")
        << false << QStringList{"r"} << "r"
        << QStringList{"Report.docx", "report-2.pdf", "REPORT_final.txt"};
    QTest::newRow("lower case finds upper case")
        << false << QStringList{"r", "e", "p"} << "rep"
        << QStringList{"Report.docx", "report-2.pdf", "REPORT_final.txt"};
    QTest::newRow("upper case finds lower case")
        << false << QStringList{"R", "E", "P", "O"} << "REPO"
        << QStringList{"Report.docx", "report-2.pdf", "REPORT_final.txt"};
    QTest::newRow("anywhere in the name")
        << false << QStringList{"p", "d", "f"} << "pdf" << QStringList{"report-2.pdf"};
    QTest::newRow("Chinese") << false << QStringList{QStringLiteral("报"), QStringLiteral("告")}
                             << QStringLiteral("报告")
                             << QStringList{QStringLiteral("报告 2024.docx"),
                                            QStringLiteral("项目报告.txt")};
    QTest::newRow("Chinese and ASCII")
        << false << QStringList{QStringLiteral("告"), " ", "2"} << QStringLiteral("告 2")
        << QStringList{QStringLiteral("报告 2024.docx")};
    QTest::newRow("a space") << false << QStringList{" ", "c"} << " c" << QStringList{"b c.txt"};
    QTest::newRow("no pattern syntax: a dot is a dot")
        << false << QStringList{"r", ".", "p"} << "r.p" << QStringList();
    QTest::newRow("no pattern syntax: a star is a star")
        << false << QStringList{"*", "t"} << "*t" << QStringList();
    QTest::newRow("nothing holds it")
        << false << QStringList{"x", "y", "z"} << "xyz" << QStringList();
    QTest::newRow("narrowed, then widened by Backspace")
        << false << QStringList{"r", "e", "p", "x", kBackspace, "o", "r", "t", "_"} << "report_"
        << QStringList{"REPORT_final.txt"};
    QTest::newRow("emptied by Backspace: every entry")
        << false << QStringList{"p", "d", kBackspace, kBackspace} << "" << kNames;
    QTest::newRow("a text that does not extend the last")
        << false << QStringList{"x", kBackspace, "j", "p"} << "jp" << QStringList{"photo.jpg"};
    QTest::newRow("tag mode") << true << QStringList{"b", "e", "t", "a"} << "beta"
                              << QStringList{"beta", "BETA2"};
    QTest::newRow("tag mode, Chinese")
        << true << QStringList{QStringLiteral("报告")} << QStringLiteral("报告")
        << QStringList{QStringLiteral("报告"), QStringLiteral("项目报告")};
    QTest::newRow("tag mode, nothing") << true << QStringList{"q"} << "q" << QStringList();
}

void SearchFilterTest::typedTextShowsEntries() {
    QFETCH(bool, tagMode);
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    auto w = shownWindow();
    if (tagMode)
        gui::click(w->pushButton_2);
    gui::clickItem(w->listWidget, 0); // Report.docx with its tag, or the tag Alpha
    const QStringList table = gui::columnTexts(w->tableWidget);
    const QStringList selected = gui::itemTexts(w->listWidget_2);
    QCOMPARE(selected, QStringList{tagMode ? "Alpha" : "Report.docx"});
    QCOMPARE(table, tagMode ? QStringList() : QStringList{"Alpha"});
    const QByteArray data = folder_->data();

    filter(*w, keys);
    QLineEdit *edit = filterOf(*w);
    QVERIFY(edit->isVisible());
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), text);
    QCOMPARE(gui::itemTexts(w->listWidget), shown);
    // The mode, the selected list, the table and the files are as they were.
    QCOMPARE(w->label_8, tagMode ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(gui::itemTexts(w->listWidget_2), selected);
    QCOMPARE(gui::columnTexts(w->tableWidget), table);
    QCOMPARE(folder_->data(), data);
    QVERIFY(w->isVisible());
    QCOMPARE(watcher_->count(), 0);
}

// The filter takes the bottom of the list's viewport, which ends above it meanwhile: no entry is
// ever under it.
void SearchFilterTest::laidOverTheListBottom() {
    auto w = shownWindow();
    QListWidget *list = w->listWidget;
    const QRect full = list->viewport()->geometry();
    filter(*w, {"r"});
    QLineEdit *edit = filterOf(*w);
    const auto checkPlace = [&] {
        const QRect area = list->viewport()->geometry();
        QCOMPARE(edit->parentWidget(), list);
        QCOMPARE(edit->geometry().top(), area.bottom() + 1);
        QCOMPARE(edit->geometry().left(), area.left());
        QCOMPARE(edit->geometry().width(), area.width());
        QVERIFY(list->contentsRect().contains(edit->geometry()));
    };
    checkPlace();
    QCOMPARE(list->viewport()->geometry().top(), full.top());
    QCOMPARE(list->viewport()->geometry().height(), full.height() - edit->height());
    // It follows the list when the window is resized.
    w->resize(w->width() + 200, w->height() - 100);
    QTRY_COMPARE(edit->geometry().top(), list->viewport()->geometry().bottom() + 1);
    checkPlace();
    // Closed, it gives the viewport back.
    pressKey(Qt::Key_Escape);
    QCOMPARE(list->viewport()->geometry().bottom(), list->contentsRect().bottom());
}

// Once the filter is open, a key typed into the list (after a click on an entry, say) is added to
// the filter's text and the focus goes back there; Backspace there takes a character away.
void SearchFilterTest::typingInTheListGoesOnInTheFilter() {
    auto w = shownWindow();
    filter(*w, {"r", "e"});
    gui::clickItem(w->listWidget, 1); // report-2.pdf
    QVERIFY(w->listWidget->hasFocus());
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList({"beta", "Alpha"}));
    typeKeys({"p", "o", "r", "t", "-"});
    QCOMPARE(filterOf(*w)->text(), QStringLiteral("report-"));
    QVERIFY(filterOf(*w)->hasFocus());
    QCOMPARE(gui::itemTexts(w->listWidget), QStringList{"report-2.pdf"});
    // So does Backspace.
    gui::clickItem(w->listWidget, 0);
    pressKey(Qt::Key_Backspace);
    QCOMPARE(filterOf(*w)->text(), QStringLiteral("report"));
    QVERIFY(filterOf(*w)->hasFocus());
    QCOMPARE(gui::itemTexts(w->listWidget),
             QStringList({"Report.docx", "report-2.pdf", "REPORT_final.txt"}));
}

// A character that an input method commits (a Chinese one, typically) opens the filter too.
void SearchFilterTest::inputMethodTextOpensIt() {
    auto w = shownWindow();
    w->listWidget->setFocus();
    QInputMethodEvent composing(QStringLiteral("bao"), {});
    QApplication::sendEvent(w->listWidget, &composing);
    QVERIFY(!filterOf(*w)->isVisible());
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("项目"));
    QApplication::sendEvent(w->listWidget, &committed);
    QVERIFY(filterOf(*w)->isVisible());
    QCOMPARE(filterOf(*w)->text(), QStringLiteral("项目"));
    QCOMPARE(gui::itemTexts(w->listWidget), QStringList{QStringLiteral("项目报告.txt")});
}

void SearchFilterTest::keysThatDoNotOpenIt_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier);
    QTest::newRow("End") << int(Qt::Key_End) << int(Qt::NoModifier);
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier);
    QTest::newRow("Alt+R") << int(Qt::Key_R) << int(Qt::AltModifier);
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier);
}

void SearchFilterTest::keysThatDoNotOpenIt() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto w = shownWindow();
    w->listWidget->setFocus();
    QTest::keyClick(w->listWidget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!filterOf(*w)->isVisible());
    QCOMPARE(gui::itemTexts(w->listWidget), kNames);
}

void SearchFilterTest::ctrlFOpensItAnywhere() {
    auto w = shownWindow();
    w->tableWidget->setFocus();
    pressKey(Qt::Key_F, Qt::ControlModifier);
    QLineEdit *edit = filterOf(*w);
    QVERIFY(edit->isVisible());
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), QString());
    QCOMPARE(gui::itemTexts(w->listWidget), kNames);
    typeKeys({"p", "d"});
    QCOMPARE(gui::itemTexts(w->listWidget), QStringList{"report-2.pdf"});

    // Again from elsewhere: back into the filter with its text selected, so that typing
    // replaces it.
    gui::click(w->pushButton);
    QVERIFY(!edit->isVisible()); // the mode entry closed it
    filter(*w, {"j", "p"});
    w->tableWidget->setFocus();
    pressKey(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), QStringLiteral("jp"));
    typeKeys({"b", " "});
    QCOMPARE(edit->text(), QStringLiteral("b "));
    QCOMPARE(gui::itemTexts(w->listWidget), QStringList{"b c.txt"});
}

void SearchFilterTest::escapeShowsEverythingAgain_data() {
    QTest::addColumn<bool>("tagMode");
    QTest::addColumn<bool>("fromTheList");
    QTest::newRow("file names, Escape in the filter") << false << false;
    QTest::newRow("file names, Escape in the list") << false << true;
    QTest::newRow("tags, Escape in the filter") << true << false;
}

void SearchFilterTest::escapeShowsEverythingAgain() {
    QFETCH(bool, tagMode);
    QFETCH(bool, fromTheList);
    auto w = shownWindow();
    if (tagMode)
        gui::click(w->pushButton_2);
    filter(*w, {"a"});
    QVERIFY(w->listWidget->count() < (tagMode ? kTags : kNames).size());
    if (fromTheList)
        w->listWidget->setFocus();
    pressKey(Qt::Key_Escape);

    QLineEdit *edit = filterOf(*w);
    QVERIFY(!edit->isVisible());
    QCOMPARE(edit->text(), QString());
    QCOMPARE(gui::itemTexts(w->listWidget), tagMode ? kTags : kNames);
    QVERIFY(w->listWidget->hasFocus());
    QVERIFY(w->isVisible()); // the Escape went to the filter, not to the window

    // The next key opens a fresh filter.
    typeKeys({"b"});
    QCOMPARE(edit->text(), QStringLiteral("b"));
    // Without a filter, Escape closes the window as it always has.
    pressKey(Qt::Key_Escape);
    QVERIFY(!edit->isVisible());
    pressKey(Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(watcher_->count(), 0);
}

void SearchFilterTest::modeEntryClosesIt_data() {
    QTest::addColumn<bool>("fromTagMode");
    QTest::addColumn<bool>("toTagMode");
    QTest::newRow("tag mode from file-name mode") << false << true;
    QTest::newRow("file-name mode from tag mode") << true << false;
    QTest::newRow("file-name mode again") << false << false;
    QTest::newRow("tag mode again") << true << true;
}

void SearchFilterTest::modeEntryClosesIt() {
    QFETCH(bool, fromTagMode);
    QFETCH(bool, toTagMode);
    auto w = shownWindow();
    if (fromTagMode)
        gui::click(w->pushButton_2);
    filter(*w, {"e", "t"});
    QVERIFY(filterOf(*w)->isVisible());

    gui::click(toTagMode ? w->pushButton_2 : w->pushButton);
    QLineEdit *edit = filterOf(*w);
    QVERIFY(!edit->isVisible());
    QCOMPARE(edit->text(), QString());
    QCOMPARE(gui::itemTexts(w->listWidget), toTagMode ? kTags : kNames);
    QVERIFY(w->listWidget->hasFocus());
    QCOMPARE(w->label_8, toTagMode ? QStringLiteral("1") : QStringLiteral("0"));
    // The filter works on the new list.
    typeKeys({QStringLiteral("项")});
    QCOMPARE(gui::itemTexts(w->listWidget),
             QStringList{toTagMode ? QStringLiteral("项目报告") : QStringLiteral("项目报告.txt")});
}

// A click on a shown entry shows that file's tags, a double-click opens its path; entries the
// filter hides are not in the list at all.
void SearchFilterTest::clicksOnFilteredEntries() {
    auto w = shownWindow();
    filter(*w, {"R", "E", "P", "O", "R", "T"});
    QCOMPARE(gui::itemTexts(w->listWidget),
             QStringList({"Report.docx", "report-2.pdf", "REPORT_final.txt"}));
    QCOMPARE(rowOf(w->listWidget, QStringLiteral("photo.jpg")), -1);

    gui::clickItem(w->listWidget, 2);
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList{"BETA2"});
    gui::doubleClickItem(w->listWidget, 1);
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList({"beta", "Alpha"}));
    QVERIFY(openDialog(*w));
    QCOMPARE(openDialog(*w)->lineEdit->text(), QDir::toNativeSeparators("/r/report-2.pdf"));
    // The filter stays as it was.
    QCOMPARE(filterOf(*w)->text(), QStringLiteral("REPORT"));
    QCOMPARE(w->listWidget->count(), 3);

    // Below the last shown entry there is nothing to click.
    const QRect last = w->listWidget->visualItemRect(w->listWidget->item(2));
    QTest::mouseClick(w->listWidget->viewport(), Qt::LeftButton, Qt::NoModifier,
                      last.center() + QPoint(0, 3 * last.height()));
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList({"beta", "Alpha"}));
    QCOMPARE(watcher_->count(), 0);
}

// In tag mode the filter only finds tags: the clicks select them, the selection outlives the
// filter, and the search uses it.
void SearchFilterTest::tagModeSelectionThroughTheFilter() {
    auto w = shownWindow();
    gui::click(w->pushButton_2);
    gui::clickItem(w->listWidget, 0); // Alpha
    filter(*w, {"B", "E", "T", "A"});
    QCOMPARE(w->listWidget_2->count(), 1);
    gui::doubleClickItem(w->listWidget, 0); // beta: a click, and nothing more in tag mode
    QVERIFY(!w->form);
    QCOMPARE(gui::itemTexts(w->listWidget_2), QStringList({"Alpha", "beta"}));
    pressKey(Qt::Key_Escape);
    QCOMPARE(gui::itemTexts(w->listWidget_2), QStringList({"Alpha", "beta"}));
    gui::click(w->pushButton_3);
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList{"report-2.pdf"});
    QCOMPARE(watcher_->count(), 0);
}

void SearchFilterTest::downGoesToTheFirstEntry() {
    auto w = shownWindow();
    filter(*w, {"t", "x", "t"});
    QCOMPARE(gui::itemTexts(w->listWidget),
             QStringList({QStringLiteral("项目报告.txt"), "REPORT_final.txt", "b c.txt"}));
    pressKey(Qt::Key_Down);
    QVERIFY(w->listWidget->hasFocus());
    QCOMPARE(w->listWidget->currentRow(), 0);
    // The filter stays open with its text, and the list takes the arrow keys from here.
    QVERIFY(filterOf(*w)->isVisible());
    QCOMPARE(filterOf(*w)->text(), QStringLiteral("txt"));
    pressKey(Qt::Key_Down);
    QCOMPARE(w->listWidget->currentRow(), 1);

    // With nothing shown, Down stays in the filter.
    filterOf(*w)->setFocus();
    typeKeys({"q"});
    QCOMPARE(w->listWidget->count(), 0);
    pressKey(Qt::Key_Down);
    QVERIFY(filterOf(*w)->hasFocus());
}

void SearchFilterTest::returnActsOnTheFirstEntry_data() {
    QTest::addColumn<bool>("tagMode");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("dialogPath"); // empty: no dialog
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("notices");
    QTest::newRow("file name: its tags, then its path")
        << false << QStringList{"F", "I", "N"} << "/r/REPORT_final.txt" << QStringList{"BETA2"}
        << QStringList{"REPORT_final.txt"} << QStringList();
    QTest::newRow("file name: the first of several")
        << false << QStringList{"d", "o", "c"} << "C:/r/Report.docx" << QStringList{"Alpha"}
        << QStringList{"Report.docx"} << QStringList();
    QTest::newRow("file name without a path")
        << false << QStringList{"p", "h"} << "" << QStringList() << QStringList{"photo.jpg"}
        << QStringList{QStringLiteral("出错了！")};
    QTest::newRow("tag: selected, nothing opened")
        << true << QStringList{"a", "2"} << "" << QStringList() << QStringList{"BETA2"}
        << QStringList();
    QTest::newRow("nothing shown: nothing happens")
        << false << QStringList{"z"} << "" << QStringList() << QStringList() << QStringList();
}

void SearchFilterTest::returnActsOnTheFirstEntry() {
    QFETCH(bool, tagMode);
    QFETCH(QStringList, keys);
    QFETCH(QString, dialogPath);
    QFETCH(QStringList, table);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, notices);
    auto w = shownWindow();
    if (tagMode)
        gui::click(w->pushButton_2);
    filter(*w, keys);
    const QStringList shown = gui::itemTexts(w->listWidget);
    QVERIFY(filterOf(*w)->hasFocus());
    pressKey(Qt::Key_Return);

    QCOMPARE(watcher_->texts(), notices);
    if (dialogPath.isEmpty()) {
        QVERIFY(!w->form);
    } else {
        QVERIFY(openDialog(*w));
        QVERIFY(openDialog(*w)->isVisible());
        QCOMPARE(openDialog(*w)->lineEdit->text(), QDir::toNativeSeparators(dialogPath));
    }
    QCOMPARE(gui::columnTexts(w->tableWidget), table);
    QCOMPARE(gui::itemTexts(w->listWidget_2), selected);
    // Return does not reach the window's default button: no mode entry, the filter stays.
    QCOMPARE(w->label_8, tagMode ? QStringLiteral("1") : QStringLiteral("0"));
    QVERIFY(filterOf(*w)->isVisible());
    QCOMPARE(gui::itemTexts(w->listWidget), shown);
    if (!shown.isEmpty())
        QCOMPARE(w->listWidget->currentRow(), 0);
}

// Long enough that the list is looked through in parts at once and laid out a few thousand entries
// at a time: key by key the list shows what it should, and the last shown entry can be clicked.
void SearchFilterTest::longList() {
    constexpr int kNames = 50000;
    const QStringList names = publishNames(*folder_, kNames, R"({"F49999.txt": ["T"]})");
    auto w = shownWindow();
    QCOMPARE(w->listWidget->count(), kNames);
    const auto expected = [&](const QString &text) { return namesHolding(names, text); };
    filter(*w, {"f"});
    QCOMPARE(settledTexts(w->listWidget), expected("f"));
    typeKeys({"4", "9"});
    QCOMPARE(settledTexts(w->listWidget), expected("f49"));
    typeKeys({kBackspace, kBackspace, kBackspace, "9", "9", "9"});
    QCOMPARE(settledTexts(w->listWidget), expected("999"));
    typeKeys({kBackspace, kBackspace, kBackspace, ".", "T"});
    const QStringList shown = expected(".T");
    QCOMPARE(shown.size(), kNames * 4 / 5);
    QCOMPARE(settledTexts(w->listWidget), shown);

    QListWidget *l = w->listWidget;
    QListWidgetItem *last = l->item(l->count() - 1);
    // Laid out: below the first entry by as many rows as there are entries before it.
    QTRY_VERIFY(l->visualItemRect(last).isValid());
    QCOMPARE(l->visualItemRect(last).top() - l->visualItemRect(l->item(0)).top(),
             (l->count() - 1) * l->visualItemRect(l->item(0)).height());
    // Scrolled into sight, the last entry is where a click reaches it, not under the filter.
    l->scrollToItem(last);
    const QPoint centre = l->visualItemRect(last).center();
    QCOMPARE(w->childAt(l->viewport()->mapTo(w.get(), centre)), l->viewport());
    gui::clickItem(l, l->count() - 1);
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList{"T"});
    pressKey(Qt::Key_Escape);
    QCOMPARE(settledTexts(w->listWidget), names);
    QCOMPARE(watcher_->count(), 0);
}

// Beyond a first slice, a refill adds the rest as the event loop turns: it ends with exactly the
// entries shown, and a key or a mode entry meanwhile leaves nothing of it behind.
void SearchFilterTest::longerListFilledInSlices() {
    constexpr int kNames = 250000;
    const QStringList names = publishNames(*folder_, kNames, "{}");
    auto w = shownWindow();
    QListWidget *l = w->listWidget;
    QCOMPARE(l->count(), kNames);
    const auto expected = [&](const QString &text) { return namesHolding(names, text); };
    const auto settled = [l] { return settledTexts(l); };

    filter(*w, {QStringLiteral("报")});
    QCOMPARE(settled(), expected(QStringLiteral("报")));
    typeKeys({kBackspace});
    QVERIFY(l->count() > 0); // the first slice is there at once
    QTRY_COMPARE(l->count(), kNames);
    QCOMPARE(settled(), names);

    // Keys while a refill is under way: only what the new text shows.
    typeKeys({QStringLiteral("报"), kBackspace});
    QVERIFY(l->count() < kNames);
    typeKeys({"f"});
    QCOMPARE(settled(), expected("f"));
    typeKeys({kBackspace, "f", "9"});
    QCOMPARE(settled(), expected("f9"));

    // A mode entry while a refill is under way: every name, once.
    typeKeys({kBackspace, kBackspace});
    QVERIFY(l->count() < kNames);
    gui::click(w->pushButton);
    QCOMPARE(settled(), names);
    QCOMPARE(watcher_->count(), 0);
}

QTEST_MAIN(SearchFilterTest)
#include "tst_search_filter.moc"
