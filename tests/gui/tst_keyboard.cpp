// The keyboard on the real windows: Return in the file tag editor stores the choice, Tab leaves
// every table while the arrows move within it, and the search window opens a file from the
// keyboard as a double-click does.
#include "FakeOpener.h"
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "windows/TableCells.h"
#include "windows/add_window.h"
#include "windows/edit_file_window.h"
#include "windows/edit_window.h"
#include "windows/openfile_window.h"
#include "windows/search_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Sends real key events to shown windows and judges them by what a user would notice: the current
// row, the focused widget, the opened dialog, the message boxes and the stored tag data. init
// gives every test and data row a fresh program folder with the two constants below written into
// it, and cleanup then checks that no dialog was left unhandled. The search tests share
// searchWindow, while the table test takes its window from a function stored in each data row.
// Keys go to the widget that has the focus, so every test sets or reads the focus before it sends
// one.
const QByteArray kData = R"({"mark_all": ["A", "B"], "file_all": ["a.txt", "b.txt"], "mark": {},
    "file": {"a.txt": ["A"], "b.txt": ["B", "A"]}})";
// The two paths differ in folder as well as in name, so a dialog that shows one of them also tells
// which row was opened.
const QByteArray kPaths = R"({"a.txt": "/x/a.txt", "b.txt": "/y/b.txt"})";

// Shows a window, puts the focus into one of its tables (with at least two rows) on row 0.
using Open = std::function<QTableWidget *(std::unique_ptr<QWidget> &window, const QString &folder)>;

// The holder owns the window before the wait begins, so a window that never gets exposed is still
// freed by the caller. The null result is left for the caller to check, because QVERIFY needs a
// function that returns void.
template <typename Window> Window *shown(std::unique_ptr<QWidget> &holder) {
    auto *window = new Window;
    holder.reset(window);
    window->show();
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

} // namespace

// Lets QVariant carry the function, which addColumn and QFETCH depend on. The macro specialises a
// Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Open)

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void returnInTheEditorStores_data();
    void returnInTheEditorStores();
    void tabLeavesEveryTable_data();
    void tabLeavesEveryTable();
    void arrowsShowTheTagsOfTheCurrentName();
    void returnOnANameOpensItsPath();
    void returnOnAResultOpensItsPath();
    void returnOnATagSelectsIt();

private:
    std::unique_ptr<search_window> searchWindow();

    std::unique_ptr<TempProgramFolder> program;
    std::unique_ptr<ModalWatcher> boxes;
    std::unique_ptr<QTemporaryDir> folder;
};

// Runs before each data row too, so nothing stored by one row reaches the next. c.txt exists on
// disk but not in kData, so an entry for it in the stored data can only come from a test.
void KeyboardTest::init() {
    program = std::make_unique<TempProgramFolder>();
    program->writeData(kData);
    program->writePaths(kPaths);
    folder = std::make_unique<QTemporaryDir>();
    for (const char *name : {"a.txt", "c.txt", "d.txt"}) {
        QFile file(folder->filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    boxes = std::make_unique<ModalWatcher>();
}

void KeyboardTest::cleanup() {
    // Asked before the reset, which destroys the watcher and its count.
    QCOMPARE(boxes->unhandledDialogs(), 0);
    boxes.reset();
    folder.reset();
    program.reset();
}

// "确定" is the editor's default button, and the focus does not start on "打开文件位置".
void KeyboardTest::returnInTheEditorStores_data() {
    QTest::addColumn<QString>("focus"); // empty: where the editor puts it
    QTest::newRow("as the editor opens") << QString();
    QTest::newRow("in the tag list") << "tableWidget";
    QTest::newRow("in the chosen tags") << "tableWidget_2";
}

// Picks a tag for c.txt with the mouse, then presses Return wherever the focus is. Success takes
// the whole chain: one message box, the entry in the data file, a closed editor and no file
// location opened.
void KeyboardTest::returnInTheEditorStores() {
    QFETCH(QString, focus);
    FakeOpener opener;
    edit_file_window editor;
    editor.label_4 = folder->path();
    editor.label->setText(QStringLiteral("c.txt"));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.pushButton_2->isDefault());
    // Rows count from 0, so row 1 of the tags A, B is B, and the stored entry must be ["B"].
    gui::doubleClickCell(editor.tableWidget, 1, 0); // B
    if (!focus.isEmpty())
        editor.findChild<QWidget *>(focus)->setFocus();
    // Read back instead of assumed, since the first data row leaves the choice to the editor. It
    // must not be pushButton, or Return could press that button in place of the default one.
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QVERIFY(focused != editor.pushButton);
    QTest::keyClick(focused, Qt::Key_Return);
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存完毕！")});
    QVERIFY(program->data().contains(R"("c.txt": ["B"])"));
    QVERIFY(!editor.isVisible());
    // Gives a delayed open call time to arrive; checked at once, the empty list would prove
    // little.
    QTest::qWait(200);
    QVERIFY(opener.calls().isEmpty()); // "打开文件位置" was not pressed
}

// Each row carries its own function because the windows differ in type and in what fills their
// table. A function returns null if its window was not exposed, and the test fails on that.
void KeyboardTest::tabLeavesEveryTable_data() {
    QTest::addColumn<Open>("open");
    QTest::addColumn<QString>("next"); // the widget Tab goes on to; empty: any other

    QTest::newRow("tag list dialog") << Open([](std::unique_ptr<QWidget> &holder, const QString &) {
        add_window *w = shown<add_window>(holder);
        return w ? w->tableWidget : nullptr;
    }) << "pushButton_4";
    QTest::newRow("folder window")
        << Open([](std::unique_ptr<QWidget> &holder, const QString &path) {
               edit_window *w = shown<edit_window>(holder);
               // The cast gives both returns of the lambda the same type, without which its return
               // type could not be deduced.
               if (!w)
                   return static_cast<QTableWidget *>(nullptr);
               w->label_2->setText(path);
               w->set_tab();
               return w->tableWidget;
           })
        << "pushButton";
    QTest::newRow("file tag editor, tag list")
        << Open([](std::unique_ptr<QWidget> &holder, const QString &) {
               edit_file_window *w = shown<edit_file_window>(holder);
               return w ? w->tableWidget : nullptr;
           })
        << "";
    QTest::newRow("file tag editor, chosen tags")
        << Open([](std::unique_ptr<QWidget> &holder, const QString &) {
               edit_file_window *w = shown<edit_file_window>(holder);
               if (!w)
                   return static_cast<QTableWidget *>(nullptr);
               // The chosen tags are put in by hand in two places that must agree: the string has
               // a comma before each tag, and the table has one row for each.
               w->label_5 = QStringLiteral(",A,B");
               TableCells::showList(w->tableWidget_2, {QStringLiteral("A"), QStringLiteral("B")});
               return w->tableWidget_2;
           })
        << "pushButton_2";
    QTest::newRow("search window, results")
        << Open([](std::unique_ptr<QWidget> &holder, const QString &) {
               search_window *w = shown<search_window>(holder);
               if (!w)
                   return static_cast<QTableWidget *>(nullptr);
               // No tag is chosen before the search, which then lists both files and so gives the
               // two rows the test needs.
               w->search_by_markname();
               w->start_search();
               return w->tableWidget;
           })
        << "";
}

// Down must move from row 0 to row 1 and keep the focus, then Tab and Shift+Tab must each move the
// focus and keep the row.
void KeyboardTest::tabLeavesEveryTable() {
    QFETCH(Open, open);
    QFETCH(QString, next);
    std::unique_ptr<QWidget> window;
    QTableWidget *table = open(window, folder->path());
    QVERIFY(table);
    QVERIFY(table->rowCount() >= 2);
    // Qt tables have this on by default, and Tab then steps from cell to cell instead of leaving.
    QVERIFY(!table->tabKeyNavigation());
    table->setFocus();
    table->setCurrentCell(0, 0);
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(QApplication::focusWidget(), table);
    QTest::keyClick(table, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != table);
    // A window is not its own ancestor, so the focus has to be on a widget inside it, not on the
    // window itself or nowhere.
    QVERIFY(window->isAncestorOf(QApplication::focusWidget()));
    if (!next.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(QApplication::focusWidget() != table);
    // Still 1 after both directions, so neither key moved the current cell on its way out.
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(boxes->count(), 0);
}

// Hands the caller a shown window, or null if it was not exposed in time, so each test checks the
// result before using it.
std::unique_ptr<search_window> KeyboardTest::searchWindow() {
    auto w = std::make_unique<search_window>();
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    return w;
}

void KeyboardTest::arrowsShowTheTagsOfTheCurrentName() {
    const auto w = searchWindow();
    QVERIFY(w);
    // Return could press this button as well as act on a row; a count of 0 at the end rules that
    // out.
    QSignalSpy modeEntries(w->pushButton, &QPushButton::clicked);
    w->listWidget->setFocus();
    w->listWidget->setCurrentRow(0); // set by the program: shows nothing
    QCOMPARE(w->tableWidget->rowCount(), 0);
    QTest::keyClick(w->listWidget, Qt::Key_Down);
    QCOMPARE(w->listWidget->currentRow(), 1);
    // Row 1 is b.txt, and its tags come in the order stored for the file, B then A, not in the
    // order of mark_all.
    QCOMPARE(gui::columnTexts(w->tableWidget), (QStringList{"B", "A"}));
    QTest::keyClick(w->listWidget, Qt::Key_Up);
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList{"A"});
    QTest::keyClick(w->listWidget, Qt::Key_Up); // at the top already: nothing changes
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList{"A"});
    // A click still shows the tags once, and the arrows in tag mode only move.
    gui::clickItem(w->listWidget, 1);
    QCOMPARE(gui::columnTexts(w->tableWidget), (QStringList{"B", "A"}));
    w->search_by_markname();
    w->listWidget->setFocus();
    w->listWidget->setCurrentRow(0);
    QTest::keyClick(w->listWidget, Qt::Key_Down);
    QCOMPARE(w->listWidget->currentRow(), 1);
    // Moving to row 1 must not choose that tag, so the list of chosen tags stays empty.
    QCOMPARE(w->listWidget_2->count(), 0);
    QCOMPARE(modeEntries.count(), 0);
    QCOMPARE(boxes->count(), 0);
}

void KeyboardTest::returnOnANameOpensItsPath() {
    const auto w = searchWindow();
    QVERIFY(w);
    QSignalSpy modeEntries(w->pushButton, &QPushButton::clicked);
    w->listWidget->setFocus();
    // Two presses end on b.txt, the last row, whether or not taking the focus had already made the
    // first row current.
    QTest::keyClick(w->listWidget, Qt::Key_Down);
    QTest::keyClick(w->listWidget, Qt::Key_Down);
    QCOMPARE(w->listWidget->currentItem()->text(), QStringLiteral("b.txt"));
    QTest::keyClick(w->listWidget, Qt::Key_Return);
    auto *dialog = qobject_cast<openfile_window *>(w->form.get());
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->lineEdit->text(), QDir::toNativeSeparators(QStringLiteral("/y/b.txt")));
    QCOMPARE(modeEntries.count(), 0); // "文件名筛选" was not fired
    QCOMPARE(w->listWidget->currentRow(), 1);
    QCOMPARE(gui::columnTexts(w->tableWidget), (QStringList{"B", "A"}));
    // Enter on the keypad does the same.
    w->listWidget->activateWindow();
    w->listWidget->setFocus();
    QTest::keyClick(w->listWidget, Qt::Key_Up);
    QTest::keyClick(w->listWidget, Qt::Key_Enter, Qt::KeypadModifier);
    // Fetched again because the second key may have replaced the dialog, which would leave the old
    // pointer dangling. The row is now a.txt, so the earlier path cannot satisfy the check.
    dialog = qobject_cast<openfile_window *>(w->form.get());
    QVERIFY(dialog);
    QCOMPARE(dialog->lineEdit->text(), QDir::toNativeSeparators(QStringLiteral("/x/a.txt")));
    QCOMPARE(modeEntries.count(), 0);
    QCOMPARE(boxes->count(), 0);
}

void KeyboardTest::returnOnAResultOpensItsPath() {
    const auto w = searchWindow();
    QVERIFY(w);
    QSignalSpy modeEntries(w->pushButton, &QPushButton::clicked);
    w->search_by_markname();
    w->start_search(); // a.txt, b.txt
    w->tableWidget->setFocus();
    w->tableWidget->setCurrentCell(1, 0);
    QTest::keyClick(w->tableWidget, Qt::Key_Return);
    auto *dialog = qobject_cast<openfile_window *>(w->form.get());
    QVERIFY(dialog);
    QCOMPARE(dialog->lineEdit->text(), QDir::toNativeSeparators(QStringLiteral("/y/b.txt")));
    QCOMPARE(modeEntries.count(), 0);
    QCOMPARE(w->label_8, QStringLiteral("1"));
    // On the no-result row, Return fails as a double-click there does.
    w->form.reset();
    w->clear_search();
    // This tag is not in mark_all, so no file matches, yet the table still has a row 0 to press
    // Return on. form was emptied above, so finding it null afterwards shows that no dialog was
    // opened.
    w->listWidget_2->addItem(QStringLiteral("no such tag"));
    w->start_search();
    w->tableWidget->setFocus();
    w->tableWidget->setCurrentCell(0, 0);
    QTest::keyClick(w->tableWidget, Qt::Key_Return);
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("出错了！")});
    QVERIFY(!w->form);
    QCOMPARE(modeEntries.count(), 0);
}

// In tag mode a double-click on a tag is a click, which selects it; so is Return. On a selected
// tag, both take it out again.
void KeyboardTest::returnOnATagSelectsIt() {
    const auto w = searchWindow();
    QVERIFY(w);
    QSignalSpy modeEntries(w->pushButton, &QPushButton::clicked);
    w->search_by_markname();
    w->listWidget->setFocus();
    // Row 1 holds the tag B. Choosing A afterwards appends it, giving B, A, and taking out row 0
    // of that list leaves only A.
    w->listWidget->setCurrentRow(1);
    QTest::keyClick(w->listWidget, Qt::Key_Return);
    QCOMPARE(gui::itemTexts(w->listWidget_2), QStringList{"B"});
    QVERIFY(!w->form);
    QCOMPARE(modeEntries.count(), 0);
    QCOMPARE(w->label_8, QStringLiteral("1"));
    // Return on a selected tag takes it out, as a double-click there does.
    w->listWidget->setCurrentRow(0);
    QTest::keyClick(w->listWidget, Qt::Key_Return);
    QCOMPARE(gui::itemTexts(w->listWidget_2), (QStringList{"B", "A"}));
    w->listWidget_2->setFocus();
    w->listWidget_2->setCurrentRow(0);
    QTest::keyClick(w->listWidget_2, Qt::Key_Return);
    QCOMPARE(gui::itemTexts(w->listWidget_2), QStringList{"A"});
    QCOMPARE(modeEntries.count(), 0);
    QCOMPARE(w->label_8, QStringLiteral("1"));
}

// The moc file is included after this because the Q_OBJECT class is defined in a .cpp and not in a
// header.
QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
