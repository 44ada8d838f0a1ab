// How many files carry a tag, as the three tag lists show it in their tooltips, and as the delete
// question says it.
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "windows/add_window.h"
#include "windows/edit_file_window.h"
#include "windows/search_window.h"
#include "windows/select_window.h"

#include <QtTest>

namespace {
const QByteArray kStored =
    R"({"mark_all": ["a", "b", "c"], "file_all": [], "mark": {}, "file": {"x": ["a", "b", "a"], "y": ["a"], "z": []}})";
const QStringList kTips{"2 个文件", "1 个文件", "0 个文件"}; // a, b, c
} // namespace

class TagCountsShownTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tagListDialog();
    void deleteQuestionSaysHowMany();
    void fileTagEditor();
    void searchWindowInTagModeOnly();

private:
    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<ModalWatcher> boxes;
};

void TagCountsShownTest::init() {
    folder = std::make_unique<TempProgramFolder>();
    folder->writeData(kStored);
    folder->writePaths("{}");
    boxes = std::make_unique<ModalWatcher>();
}

void TagCountsShownTest::cleanup() {
    QCOMPARE(boxes->unhandledDialogs(), 0);
    boxes.reset();
    folder.reset();
}

void TagCountsShownTest::tagListDialog() {
    add_window dialog;
    dialog.show();
    // Filling the table counts nothing: the first tooltip asked for counts them all, once.
    QCOMPARE(dialog.tableWidget->item(2, 0)->toolTip(), QString());
    QCOMPARE(gui::tooltipOf(dialog.tableWidget, 2), QStringLiteral("2 个文件")); // a
    folder->writeData(R"({"mark_all": ["a", "b", "c"], "file_all": [], "mark": {}, "file": {}})");
    QCOMPARE(gui::tooltipOf(dialog.tableWidget, 0), QStringLiteral("0 个文件")); // c
    QCOMPARE(gui::tooltipOf(dialog.tableWidget, 1), QStringLiteral("1 个文件")); // b, as counted
    // A tag added in the dialog is carried by no file; the change of the table counts afresh.
    folder->writeData(kStored);
    gui::typeText(dialog.lineEdit, QStringLiteral("d"));
    gui::click(dialog.pushButton);
    QStringList tips;
    for (int row = 0; row < dialog.tableWidget->rowCount(); ++row)
        tips << gui::tooltipOf(dialog.tableWidget, row);
    QCOMPARE(tips, (QStringList{"0 个文件", "0 个文件", "1 个文件", "2 个文件"})); // d, c, b, a
}

void TagCountsShownTest::deleteQuestionSaysHowMany() {
    select_window main;
    main.show();
    gui::click(main.pushButton_3);
    auto *dialog = qobject_cast<add_window *>(main.form.get());
    QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
    gui::clickCell(dialog->tableWidget, 2, 0); // a
    boxes->answer(QMessageBox::No);
    gui::click(dialog->pushButton_2);
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->last().title, QStringLiteral("警告！"));
    QCOMPARE(boxes->last().text,
             QStringLiteral("确定要删除吗？如果删除，已使用此标签的所有文件将会失去此标签！"));
    QCOMPARE(boxes->last().informativeText, QStringLiteral("共有 2 个文件使用此标签。"));
    QCOMPARE(boxes->last().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(gui::columnTexts(dialog->tableWidget), QStringList({"c", "b", "a"}));
    gui::clickCell(dialog->tableWidget, 0, 0); // c
    boxes->answer(QMessageBox::Yes);
    gui::click(dialog->pushButton_2);
    QCOMPARE(boxes->last().informativeText, QStringLiteral("共有 0 个文件使用此标签。"));
    QCOMPARE(gui::columnTexts(dialog->tableWidget), QStringList({"b", "a"}));
}

void TagCountsShownTest::fileTagEditor() {
    edit_file_window editor;
    editor.show();
    QStringList tips;
    for (int row = 0; row < editor.tableWidget->rowCount(); ++row)
        tips << gui::tooltipOf(editor.tableWidget, row);
    QCOMPARE(tips, kTips);
}

void TagCountsShownTest::searchWindowInTagModeOnly() {
    search_window window;
    window.show();
    gui::click(window.pushButton_2);
    QStringList tips;
    for (int row = 0; row < window.listWidget->count(); ++row)
        tips << gui::tooltipOf(window.listWidget, row);
    QCOMPARE(tips, kTips);
    // The next mode entry counts afresh.
    folder->writeData(
        R"({"mark_all": ["a"], "file_all": ["x"], "mark": {}, "file": {"x": ["a"], "y": ["a"], "z": ["a"]}})");
    gui::click(window.pushButton_2);
    QCOMPARE(gui::tooltipOf(window.listWidget, 0), QStringLiteral("3 个文件"));
    gui::click(window.pushButton);
    QCOMPARE(gui::tooltipOf(window.listWidget, 0), QString()); // file names carry none
}

QTEST_MAIN(TagCountsShownTest)
#include "tst_tag_counts_shown.moc"
