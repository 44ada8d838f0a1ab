// Renaming and merging in the tag list dialog, end to end: the context menu and F2, the input
// dialog, the merge question, and the Save that carries the renames into data.json.
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "windows/add_window.h"
#include "windows/select_window.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QtTest>

namespace {
// Save's output is compared byte for byte with what this builds, so the spacing, the member order
// and the order inside each list all count.
QByteArray store(const QByteArray &markAll, const QByteArray &mark, const QByteArray &file) {
    return "{\"mark_all\": " + markAll + ", \"file_all\": [\"x\", \"y\"], \"mark\": " + mark +
           ", \"file\": " + file + "}";
}
const QByteArray kStored = store(R"(["a", "b", "c"])", R"({"a": ["x", "y"], "b": ["y"]})",
                                 R"({"x": ["a"], "y": ["b", "a"]})"); // shown c, b, a
} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so a test starts
// with a new folder and main window. A slot ending in _data supplies the rows for the slot of the
// same name.
class AddWindowRenameTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void renameFromTheMenuIsStoredBySave();
    void f2AndTheMergeQuestion();
    void refusedNames_data();
    void refusedNames();
    void closeDropsRenames();
    void aRenameTheDocumentCannotTakeLeavesTheFile_data();
    void aRenameTheDocumentCannotTakeLeavesTheFile();

private:
    bool open(const QByteArray &data);
    // Answers the next input dialog with `text` (or cancels it, for a null text), after noting
    // what it showed.
    void answerRename(const QString &text);
    void renameRow(int row, const QString &text);
    QStringList rows() const { return gui::columnTexts(dialog->tableWidget); }

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<select_window> main;
    std::unique_ptr<ModalWatcher> boxes;
    // Borrowed from main->form, so it must not be used once main is gone or the form has been
    // replaced.
    add_window *dialog = nullptr;
    QString inputTitle, inputLabel, inputValue, inputSelected;
};

void AddWindowRenameTest::init() {
    folder = std::make_unique<TempProgramFolder>();
    main = std::make_unique<select_window>();
    main->show();
    boxes = std::make_unique<ModalWatcher>();
}

void AddWindowRenameTest::cleanup() {
    // A modal dialog that no test step expected fails the test here.
    QCOMPARE(boxes->unhandledDialogs(), 0);
    boxes.reset();
    // The windows go before the folder, so their program folder still exists while they are
    // destroyed.
    main.reset();
    folder.reset();
    dialog = nullptr;
}

// The data has to be on disk before the click, because the dialog fills its table from it. The
// result is false when main->form holds no add_window, as the cast then gives null.
bool AddWindowRenameTest::open(const QByteArray &data) {
    folder->writeData(data);
    gui::click(main->pushButton_3);
    dialog = qobject_cast<add_window *>(main->form.get());
    return dialog && QTest::qWaitForWindowExposed(dialog);
}

void AddWindowRenameTest::answerRename(const QString &text) {
    // An empty title afterwards means that no input dialog came up. The other three noted values
    // stay as they were until the next one is seen.
    inputTitle.clear();
    // The handler runs after this function has returned, so it holds its own copy of the text.
    boxes->handleNextDialog([this, text](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        if (!input) {
            // A different modal dialog is closed, since its event loop would otherwise keep the
            // test waiting.
            modal->close();
            return;
        }
        QCOMPARE(input->parentWidget(), dialog);
        inputTitle = input->windowTitle();
        inputLabel = input->labelText();
        inputValue = input->textValue();
        // Read before setTextValue() below replaces the text and with it the selection.
        if (auto *edit = input->findChild<QLineEdit *>())
            inputSelected = edit->selectedText();
        // Null and empty differ here: QString() cancels, while "" is entered and accepted, which
        // the "empty" row of refusedNames needs.
        if (text.isNull()) {
            input->reject();
            return;
        }
        input->setTextValue(text);
        input->accept();
    });
}

void AddWindowRenameTest::renameRow(int row, const QString &text) {
    // Armed before the menu opens, because the rename action blocks in the input dialog until
    // something answers it.
    answerRename(text);
    const QStringList shown =
        gui::contextMenu(dialog->tableWidget, gui::cellCentre(dialog->tableWidget, row, 0),
                         QStringLiteral("action_rename"));
    QCOMPARE(shown, QStringList{QStringLiteral("action_rename")});
}

void AddWindowRenameTest::renameFromTheMenuIsStoredBySave() {
    // Compared again after Save: renaming a tag must leave path.json as it was.
    folder->writePaths(R"({"x": "/p/x"})");
    QVERIFY(open(kStored));
    QCOMPARE(dialog->action_rename->text(), QStringLiteral("重命名…"));
    QCOMPARE(dialog->action_rename->shortcut(), QKeySequence(Qt::Key_F2));
    renameRow(2, QStringLiteral("新"));
    QCOMPARE(inputTitle, QStringLiteral("重命名标签"));
    QCOMPARE(inputLabel, QStringLiteral("新的标签名："));
    QCOMPARE(inputValue, QStringLiteral("a"));
    QCOMPARE(inputSelected, QStringLiteral("a"));
    QCOMPARE(rows(), QStringList({"c", "b", "新"}));
    QCOMPARE(boxes->count(), 0);
    QCOMPARE(folder->data(), kStored); // nothing before Save
    // The renamed tag carries the files of its old name.
    QCOMPARE(gui::tooltipOf(dialog->tableWidget, 2), QStringLiteral("2 个文件"));

    // A cancelled input changes nothing.
    renameRow(0, QString());
    QCOMPARE(rows(), QStringList({"c", "b", "新"}));

    gui::click(dialog->pushButton_4);
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存完成！")});
    QCOMPARE(folder->data(),
             store(R"(["c", "b", "\u65b0"])", R"({"\u65b0": ["x", "y"], "b": ["y"]})",
                   R"({"x": ["\u65b0"], "y": ["b", "\u65b0"]})"));
    QCOMPARE(folder->paths(), QByteArray(R"({"x": "/p/x"})"));
}

void AddWindowRenameTest::f2AndTheMergeQuestion() {
    QVERIFY(open(kStored));
    // F2 is a shortcut, which Qt matches only in the active window, hence the wait before the key
    // is sent.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    gui::clickCell(dialog->tableWidget, 2, 0); // a, the current row
    dialog->tableWidget->setFocus();

    // No: the question is asked, the table stays.
    answerRename(QStringLiteral("b"));
    // Two answers are set up for one key press: the input dialog comes first, then the merge
    // question.
    boxes->answer(QMessageBox::No);
    QTest::keyClick(dialog->windowHandle(), Qt::Key_F2);
    QTRY_COMPARE(boxes->count(), 1);
    QCOMPARE(inputValue, QStringLiteral("a"));
    QCOMPARE(boxes->last().title, QStringLiteral("合并标签"));
    QCOMPARE(boxes->last().text,
             QStringLiteral("「a」将并入「b」，所有带有「a」的文件将改为带有「b」。确定吗？"));
    QCOMPARE(boxes->last().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(boxes->last().parent, dialog);
    QCOMPARE(rows(), QStringList({"c", "b", "a"}));

    // Yes: the row of a goes; the merged tag counts the files of both.
    dialog->activateWindow();
    // The dialogs just closed took the activation, so it is won back before the second F2.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    dialog->tableWidget->setFocus();
    answerRename(QStringLiteral("b"));
    boxes->answer(QMessageBox::Yes);
    QTest::keyClick(dialog->windowHandle(), Qt::Key_F2);
    QTRY_COMPARE(rows(), QStringList({"c", "b"}));
    // a had x and y, b had y. The union is 2 files, not 3.
    QCOMPARE(gui::tooltipOf(dialog->tableWidget, 1), QStringLiteral("2 个文件"));
    QCOMPARE(folder->data(), kStored);

    gui::click(dialog->pushButton_4);
    QCOMPARE(boxes->last().text, QStringLiteral("保存完成！"));
    // b keeps its own y first and gains x from a, without a second y. In the file lists, y had b
    // and a and ends with a single b.
    QCOMPARE(folder->data(),
             store(R"(["c", "b"])", R"({"b": ["y", "x"]})", R"({"x": ["b"], "y": ["b"]})"));
}

void AddWindowRenameTest::refusedNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("notice");
    QTest::newRow("empty") << ""
                           << "请输入标签！";
    QTest::newRow("a space") << "x y"
                             << "标签不能含有空格！";
    // Blanks get the notice about spaces and not the one about an empty name, so the input is not
    // trimmed first.
    QTest::newRow("blanks alone") << "  "
                                  << "标签不能含有空格！";
    // Typing the old name again counts as a name already taken and must not lead to the merge
    // question.
    QTest::newRow("its own name") << "a"
                                  << "标签已存在！";
}

void AddWindowRenameTest::refusedNames() {
    QFETCH(QString, typed);
    QFETCH(QString, notice);
    QVERIFY(open(kStored));
    renameRow(2, typed);
    QCOMPARE(boxes->texts(), QStringList{notice});
    QCOMPARE(boxes->last().title, QStringLiteral("通知"));
    QCOMPARE(boxes->last().buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    QCOMPARE(rows(), QStringList({"c", "b", "a"}));
    // Nothing was kept as a rename: Save stores the table alone.
    gui::click(dialog->pushButton_4);
    // mark_all still changes, from a, b, c to the table's order c, b, a, while mark and file keep
    // their contents.
    QCOMPARE(folder->data(), store(R"(["c", "b", "a"])", R"({"a": ["x", "y"], "b": ["y"]})",
                                   R"({"x": ["a"], "y": ["b", "a"]})"));
}

void AddWindowRenameTest::closeDropsRenames() {
    QVERIFY(open(kStored));
    renameRow(1, QStringLiteral("q"));
    QCOMPARE(rows(), QStringList({"c", "q", "a"}));
    gui::click(dialog->pushButton_3);
    QCOMPARE(folder->data(), kStored);
    gui::click(main->pushButton_3);
    // Fetched again because the click opens the dialog anew; the old pointer may no longer be
    // valid.
    dialog = qobject_cast<add_window *>(main->form.get());
    QCOMPARE(rows(), QStringList({"c", "b", "a"}));
}

// mark_all is sound in each row, so what stops the Save is the part the rename has to rewrite:
// mark, file, or one file's list.
void AddWindowRenameTest::aRenameTheDocumentCannotTakeLeavesTheFile_data() {
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("mark a number") << store(R"(["a", "b", "c"])", "1", R"({"x": ["a"]})");
    QTest::newRow("file an array") << store(R"(["a", "b", "c"])", "{}", "[]");
    QTest::newRow("a file's list a string") << store(R"(["a", "b", "c"])", "{}", R"({"x": "a"})");
}

void AddWindowRenameTest::aRenameTheDocumentCannotTakeLeavesTheFile() {
    QFETCH(QByteArray, onDisk);
    QVERIFY(open(kStored));
    renameRow(2, QStringLiteral("n"));
    // Damaged after the dialog has opened and taken the rename, so it is Save, reading the file
    // again, that meets the damage.
    folder->writeData(onDisk);
    gui::click(dialog->pushButton_4);
    QCOMPARE(boxes->count(), 1);
    // Just the fixed start is compared, as the reason after it differs from row to row.
    QVERIFY2(boxes->last().text.startsWith(QStringLiteral("保存失败，标签没有保存：")),
             qPrintable(boxes->last().text));
    QCOMPARE(boxes->last().title, QStringLiteral("通知"));
    QCOMPARE(folder->data(), onDisk);
    QVERIFY(dialog->isVisible());
    // Put right, the same rename is stored.
    folder->writeData(kStored);
    // No rename is entered again: the dialog must have kept a to n through the failed Save.
    gui::click(dialog->pushButton_4);
    QCOMPARE(boxes->last().text, QStringLiteral("保存完成！"));
    QCOMPARE(folder->data(), store(R"(["c", "b", "n"])", R"({"n": ["x", "y"], "b": ["y"]})",
                                   R"({"x": ["n"], "y": ["b", "n"]})"));
}

// Supplies a main() with a QApplication, which the widgets need.
QTEST_MAIN(AddWindowRenameTest)
#include "tst_add_window_rename.moc"
