// The tag list dialog end to end, opened from the main window against a real data.json.
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "VirtualScreen.h"
#include "windows/add_window.h"
#include "windows/select_window.h"

#include <QHeaderView>
#include <QtTest>

namespace {
// Writes the members in the order mark_all, file_all, mark, file, which differs from the order of
// the parameters. `store("[]")` gives {"mark_all": [], "file_all": [], "mark": {}, "file": {}}.
// Tests compare the saved file byte for byte, so the spaces after colons and commas count as well.
QByteArray store(const QByteArray &markAll, const QByteArray &mark = "{}",
                 const QByteArray &file = "{}", const QByteArray &fileAll = "[]") {
    return "{\"mark_all\": " + markAll + ", \"file_all\": " + fileAll + ", \"mark\": " + mark +
           ", \"file\": " + file + "}";
}
} // namespace

// Each test function, and each data row, gets a fresh folder, main window and watcher from `init`.
// The dialog is reached by clicking the main window's button, so the opener is tested along with
// it.
class AddWindowTest : public QObject {
    Q_OBJECT
public:
    // A screen that holds every window at its form's size (the platform's own is smaller).
    static void initMain() {
        if (!VirtualScreen::use(QRect(0, 0, 1600, 1200)))
            qFatal("no 1600 x 1200 screen");
    }

private slots:
    void init();
    void cleanup();
    void form();
    void opensWithTheNewestTagOnTop_data();
    void opensWithTheNewestTagOnTop();
    void adding_data();
    void adding();
    void enterKeysAddToo_data();
    void enterKeysAddToo();
    void deletingTheClickedTag();
    void deletingNeedsAYes();
    void deletingATagListedTwiceTakesTheLowerRow();
    void saveStoresTheTableAndCleansTheDocument_data();
    void saveStoresTheTableAndCleansTheDocument();
    void failedSaveKeepsTheDialogAndTheFile_data();
    void failedSaveKeepsTheDialogAndTheFile();
    void saveWithoutRemovalLeavesMarkAndFileAlone_data();
    void saveWithoutRemovalLeavesMarkAndFileAlone();
    void closeStoresNothing();

private:
    add_window *open(const QByteArray &data);
    void add(const QString &tag);
    QStringList rows() const { return gui::columnTexts(dialog->tableWidget); }

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<select_window> main;
    std::unique_ptr<ModalWatcher> boxes;
    // Borrowed: the dialog belongs to `main->form` and dies with it or when another window is
    // opened.
    add_window *dialog = nullptr;
};

// The folder comes first, so it is in place before any window exists. The watcher is ready before
// a test can bring up a message box.
void AddWindowTest::init() {
    folder = std::make_unique<TempProgramFolder>();
    main = std::make_unique<select_window>();
    main->show();
    boxes = std::make_unique<ModalWatcher>();
}

void AddWindowTest::cleanup() {
    // A dialog the watcher did not handle fails the test here, even if all its own checks passed.
    QCOMPARE(boxes->unhandledDialogs(), 0);
    boxes.reset();
    // Destroys the dialog too, through `form`, which is why `dialog` is cleared below. The folder
    // goes after the windows that work in it.
    main.reset();
    folder.reset();
    dialog = nullptr;
}

// The data must be on disk before the click, since the dialog reads it while being constructed. If
// the opener refuses, `form` stays empty, the cast gives null and the caller's QVERIFY fails.
// Waiting for the active window matters to the tests that type or check focus.
add_window *AddWindowTest::open(const QByteArray &data) {
    folder->writeData(data);
    gui::click(main->pushButton_3);
    dialog = qobject_cast<add_window *>(main->form.get());
    if (dialog && (!QTest::qWaitForWindowExposed(dialog) || !QTest::qWaitForWindowActive(dialog)))
        return nullptr;
    return dialog;
}

void AddWindowTest::add(const QString &tag) {
    // Typing inserts into the field, so leftovers of an earlier entry would become part of the
    // tag.
    dialog->lineEdit->clear();
    gui::typeText(dialog->lineEdit, tag);
    gui::click(dialog->pushButton);
}

void AddWindowTest::form() {
    QVERIFY(open(store("[]")));
    QCOMPARE(dialog->objectName(), QStringLiteral("Dialog"));
    QCOMPARE(dialog->size(), QSize(650, 705));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("自定义标签"));
    QVERIFY(dialog->parentWidget() == nullptr);
    QCOMPARE(dialog->label->text(), QStringLiteral("添加新标签"));
    QCOMPARE(dialog->label_2->text(), QStringLiteral("已保存的标签"));
    // Two buttons carry the same text: `pushButton` adds the typed tag to the table,
    // `pushButton_4` saves the document.
    QCOMPARE(dialog->pushButton->text(), QStringLiteral("保存"));
    QCOMPARE(dialog->pushButton_4->text(), QStringLiteral("保存"));
    QCOMPARE(dialog->pushButton_2->text(), QStringLiteral("删除"));
    QCOMPARE(dialog->pushButton_3->text(), QStringLiteral("关闭"));
    QCOMPARE(dialog->pushButton_2->focusPolicy(), Qt::NoFocus);
    QCOMPARE(dialog->tableWidget->columnCount(), 1);
    QVERIFY(dialog->tableWidget->horizontalHeader()->isHidden());
    QVERIFY(dialog->tableWidget->horizontalHeader()->stretchLastSection());
    QVERIFY(!dialog->tableWidget->verticalHeader()->isHidden());
    QVERIFY(dialog->tableWidget->verticalHeader()->cascadingSectionResizes());
    QCOMPARE(dialog->tableWidget->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Together with the default button below, this lets the user type a tag and press Return right
    // after opening.
    QCOMPARE(QApplication::focusWidget(), dialog->lineEdit);
    QVERIFY(dialog->pushButton->isDefault());
    // `label_5` remembers the tag clicked last; nothing has been clicked yet.
    QVERIFY(dialog->label_5.isEmpty());
}

void AddWindowTest::opensWithTheNewestTagOnTop_data() {
    QTest::addColumn<QByteArray>("markAll");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("empty") << QByteArray("[]") << QStringList();
    QTest::newRow("reversed") << QByteArray(R"(["a", "b", "c"])") << QStringList{"c", "b", "a"};
    QTest::newRow("chinese, escaped in the file")
        << QByteArray(R"(["\u6587\u6863", "x y"])") << QStringList{"x y", "文档"};
}

void AddWindowTest::opensWithTheNewestTagOnTop() {
    QFETCH(QByteArray, markAll);
    QFETCH(QStringList, shown);
    QVERIFY(open(store(markAll)));
    QCOMPARE(rows(), shown);
    // Rows are known to match by now, because a failed QCOMPARE returns from the test; every
    // `item(row, 0)` therefore exists.
    for (int row = 0; row < shown.size(); ++row)
        QCOMPARE(dialog->tableWidget->item(row, 0)->textAlignment(), int(Qt::AlignCenter));
}

void AddWindowTest::adding_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("fieldAfter");
    // The rows as shown: the file lists a, b and the table puts the later one on top. An empty
    // `notice` column means that no box may appear.
    const QStringList stored{"b", "a"};
    QTest::newRow("new tag on top") << "文档" << QStringList{"文档", "b", "a"} << ""
                                    << "";
    // A refused tag leaves the field as well: after typing a, the rows are still b, a and the
    // field is empty.
    QTest::newRow("listed already") << "a" << stored << "标签已存在！"
                                    << "";
    QTest::newRow("other letter case is another tag") << "A" << QStringList{"A", "b", "a"} << ""
                                                      << "";
    QTest::newRow("space inside") << "x y" << stored << "标签不能含有空格！"
                                  << "";
    // Three blanks are not treated as an empty entry; the notice is the one about spaces.
    QTest::newRow("blanks only: the space test comes first")
        << "   " << stored << "标签不能含有空格！"
        << "";
    QTest::newRow("empty keeps the field") << "" << stored << "请输入标签！"
                                           << "";
    // The ideographic space is neither refused nor trimmed: the row keeps it on both sides of the
    // a.
    QTest::newRow("full-width space is no space") << "　a　" << QStringList{"　a　", "b", "a"} << ""
                                                  << "";
    QTest::newRow("commas are kept") << ",a," << QStringList{",a,", "b", "a"} << ""
                                     << "";
}

void AddWindowTest::adding() {
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    QFETCH(QString, notice);
    QFETCH(QString, fieldAfter);
    const QByteArray data = store(R"(["a", "b"])");
    QVERIFY(open(data));
    add(typed);
    QCOMPARE(rows(), after);
    // Compares the whole list of boxes, so a second notice or an unexpected one fails too.
    QCOMPARE(boxes->texts(), notice.isEmpty() ? QStringList() : QStringList{notice});
    if (!notice.isEmpty()) {
        QCOMPARE(boxes->last().title, QStringLiteral("通知"));
        QCOMPARE(boxes->last().buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        QCOMPARE(boxes->last().parent, dialog);
    }
    QCOMPARE(dialog->lineEdit->text(), fieldAfter);
    QCOMPARE(folder->data(), data); // adding writes nothing
}

void AddWindowTest::enterKeysAddToo_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return, the default button") << int(Qt::Key_Return);
    QTest::newRow("Enter, the shortcut") << int(Qt::Key_Enter);
}

void AddWindowTest::enterKeysAddToo() {
    QFETCH(int, key);
    QVERIFY(open(store("[]")));
    // Qt matches a window's shortcuts while that window is active, so activation has to be certain
    // before the key is sent.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    gui::typeText(dialog->lineEdit, "k");
    // Through the window, as the platform delivers keys, so the shortcut map sees them.
    QTest::keyClick(dialog->windowHandle(), Qt::Key(key));
    QTRY_COMPARE(rows(), QStringList{"k"}); // a shortcut presses its button after a short delay
    QVERIFY(dialog->lineEdit->text().isEmpty());
}

void AddWindowTest::deletingTheClickedTag() {
    QVERIFY(open(store(R"(["a", "b", "c"])")));
    gui::clickCell(dialog->tableWidget, 1, 0); // b
    QCOMPARE(dialog->label_5, QStringLiteral("b"));
    // The rows go from c, b, a to d, c, b, a. Deleting by the clicked row number 1 would now hit
    // c; the expected d, c, a shows that the remembered text decides.
    add("d"); // b moves one row down
    // The answer is prepared before the click, because the box is modal and the click does not
    // return until it is closed.
    boxes->answer(QMessageBox::Yes);
    gui::click(dialog->pushButton_2);
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->last().title, QStringLiteral("警告！"));
    QCOMPARE(boxes->last().text,
             QStringLiteral("确定要删除吗？如果删除，已使用此标签的所有文件将会失去此标签！"));
    QCOMPARE(boxes->last().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(rows(), QStringList({"d", "c", "a"}));
    QCOMPARE(dialog->label_5, QStringLiteral("b"));
    // Once more: the clicked tag is gone, so nothing changes and nothing is said beyond the
    // question.
    boxes->answer(QMessageBox::Yes);
    gui::click(dialog->pushButton_2);
    QCOMPARE(boxes->count(), 2);
    QCOMPARE(rows(), QStringList({"d", "c", "a"}));
}

void AddWindowTest::deletingNeedsAYes() {
    QVERIFY(open(store(R"(["a", "b"])")));
    // Before any click: asked, and Yes changes nothing.
    boxes->answer(QMessageBox::Yes);
    gui::click(dialog->pushButton_2);
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(rows(), QStringList({"b", "a"}));
    // Row 0 shows b. With a tag now remembered, it is the No alone that keeps the rows.
    gui::clickCell(dialog->tableWidget, 0, 0);
    boxes->answer(QMessageBox::No);
    gui::click(dialog->pushButton_2);
    QCOMPARE(boxes->count(), 2);
    QCOMPARE(rows(), QStringList({"b", "a"}));
    // Moving the current cell with the keyboard does not change the remembered tag.
    dialog->tableWidget->setFocus();
    // The current cell moves from b to a, yet `label_5` stays b: a deletion would still concern
    // the tag clicked last.
    QTest::keyClick(dialog->tableWidget, Qt::Key_Down);
    QCOMPARE(dialog->label_5, QStringLiteral("b"));
}

void AddWindowTest::deletingATagListedTwiceTakesTheLowerRow() {
    QVERIFY(open(store(R"(["t", "m", "t", "z"])"))); // shown z, t, m, t
    // Clicks the upper t, in row 1. The t in row 3 is the one that goes, leaving z, t, m, since
    // the remembered text does not tell which of the two was clicked.
    gui::clickCell(dialog->tableWidget, 1, 0);
    boxes->answer(QMessageBox::Yes);
    gui::click(dialog->pushButton_2);
    QCOMPARE(rows(), QStringList({"z", "t", "m"}));
}

void AddWindowTest::saveStoresTheTableAndCleansTheDocument_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("deleted"); // clicked by text, then deleted
    QTest::addColumn<QByteArray>("after");
    // The table is stored from top to bottom: a, b on disk is shown as b, a and written in that
    // order. The other members come out unchanged.
    QTest::newRow("no change stores the reversed list")
        << store(R"(["a", "b"])", R"({"a": ["x"]})", R"({"x": ["a"]})", R"(["x"])") << QStringList()
        << QStringList()
        << store(R"(["b", "a"])", R"({"a": ["x"]})", R"({"x": ["a"]})", R"(["x"])");
    // Shown c, b, a; adding 文 and then d puts each on top, giving d, 文, c, b, a. The non-ASCII tag
    // is written as an escape.
    QTest::newRow("added tag on top, escaped")
        << store(R"(["a", "b", "c"])") << QStringList{"文", "d"} << QStringList()
        << store(R"(["d", "\u6587", "c", "b", "a"])");
    // Deleting a drops its key from `mark` and its name from each file's list: x goes from a, b to
    // b, and y from a to an empty list. Both files keep their entries in `file` and `file_all`.
    QTest::newRow("deleted tag leaves mark and files, file and path stay")
        << store(R"(["a", "b"])", R"({"a": ["x"], "b": ["x"]})", R"({"x": ["a", "b"], "y": ["a"]})",
                 R"(["x", "y"])")
        << QStringList() << QStringList{"a"}
        << store(R"(["b"])", R"({"b": ["x"]})", R"({"x": ["b"], "y": []})", R"(["x", "y"])");
    QTest::newRow("every row deleted")
        << store(R"(["a", "b"])", R"({"a": [], "b": []})", R"({"x": ["b", "a"]})") << QStringList()
        << QStringList{"a", "b"} << store("[]", "{}", R"({"x": []})");
    // Deletions run before additions in the test. At Save the table holds a again, so it does not
    // count as removed and its files keep it.
    QTest::newRow("deleted and added again loses nothing")
        << store(R"(["a"])", R"({"a": ["x"]})", R"({"x": ["a"]})") << QStringList{"a"}
        << QStringList{"a"} << store(R"(["a"])", R"({"a": ["x"]})", R"({"x": ["a"]})");
}

void AddWindowTest::saveStoresTheTableAndCleansTheDocument() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, added);
    QFETCH(QStringList, deleted);
    QFETCH(QByteArray, after);
    // The path document is there to prove that Save leaves it alone; its bytes are compared at the
    // end.
    folder->writePaths(R"({"x": "/a/x"})");
    QVERIFY(open(before));
    for (const QString &tag : deleted) {
        // Looked up anew for each tag, as every deletion moves the rows below it up.
        gui::clickCell(dialog->tableWidget, rows().indexOf(tag), 0);
        boxes->answer(QMessageBox::Yes);
        gui::click(dialog->pushButton_2);
    }
    for (const QString &tag : added)
        add(tag);
    // Forgets the questions asked by the deletions, so the list checked next holds just the
    // outcome of Save.
    boxes->clear();
    gui::click(dialog->pushButton_4);
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("保存完成！")});
    QCOMPARE(folder->data(), after);
    QCOMPARE(folder->paths(), QByteArray(R"({"x": "/a/x"})"));
    QVERIFY(!dialog->isVisible());
}

void AddWindowTest::failedSaveKeepsTheDialogAndTheFile_data() {
    QTest::addColumn<QByteArray>("onDisk"); // what data.json holds when Save is pressed
    QTest::newRow("not JSON any more") << QByteArray(R"({"mark_all": [)");
    // "z" was listed and the user deleted it: the save removes it, and needs `mark` and `file`.
    QTest::newRow("mark missing") << QByteArray(R"({"mark_all": ["a", "z"], "file": {}})");
    QTest::newRow("file an array")
        << QByteArray(R"({"mark_all": ["a", "z"], "mark": {}, "file": [], "file_all": []})");
    QTest::newRow("a file's list is a number")
        << QByteArray(R"({"mark_all": ["a", "z"], "mark": {}, "file": {"x": 1}, "file_all": []})");
    // An empty value tells the test to remove data.json instead of rewriting it.
    QTest::newRow("gone") << QByteArray();
}

void AddWindowTest::failedSaveKeepsTheDialogAndTheFile() {
    QFETCH(QByteArray, onDisk);
    QVERIFY(open(store(R"(["a", "z"])")));
    // Shown z, a, so row 0 is z. Its removal obliges Save to clean `mark` and `file`, which the
    // rows with broken members rely on to fail.
    gui::clickCell(dialog->tableWidget, 0, 0); // z
    boxes->answer(QMessageBox::Yes);
    gui::click(dialog->pushButton_2);
    boxes->clear();
    add("b");
    // The file changes behind the open dialog, so the failure can come from Save alone; opening
    // had worked with good data.
    if (onDisk.isEmpty())
        QVERIFY(QFile::remove(folder->filePath("data.json")));
    else
        folder->writeData(onDisk);
    gui::click(dialog->pushButton_4);
    QCOMPARE(boxes->count(), 1);
    QVERIFY2(boxes->last().text.startsWith(QStringLiteral("保存失败，标签没有保存：")),
             qPrintable(boxes->last().text));
    QVERIFY(dialog->isVisible());
    // The user's edits survive the failure: z is still gone, b still on top, ready for another
    // try.
    QCOMPARE(rows(), QStringList({"b", "a"}));
    if (onDisk.isEmpty())
        QVERIFY(!folder->exists("data.json"));
    else
        QCOMPARE(folder->data(), onDisk);
    // Hidden files are listed too, so a temporary file left behind by the failed save would be
    // noticed.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden),
             onDisk.isEmpty() ? QStringList() : QStringList{"data.json"});
    // Put right, the same table saves.
    folder->writeData(store(R"(["a"])"));
    gui::click(dialog->pushButton_4);
    QCOMPARE(boxes->last().text, QStringLiteral("保存完成！"));
    QCOMPARE(folder->data(), store(R"(["b", "a"])"));
}

void AddWindowTest::saveWithoutRemovalLeavesMarkAndFileAlone_data() {
    // No tag is deleted in these rows, so Save has nothing to clean in `mark` and `file` and must
    // succeed whatever they hold.
    QTest::addColumn<QByteArray>("rest"); // the members after `mark_all` on disk
    QTest::newRow("mark missing") << QByteArray(R"("file": {})");
    QTest::newRow("file an array") << QByteArray(R"("mark": {}, "file": [], "file_all": [])");
    QTest::newRow("a file's list is a number")
        << QByteArray(R"("mark": {}, "file": {"x": 1}, "file_all": [])");
    // A lone surrogate escape is not valid text by itself; it has to come back as the same bytes.
    QTest::newRow("neither mark nor file") << QByteArray(R"("file_all": ["\ud800"])");
}

void AddWindowTest::saveWithoutRemovalLeavesMarkAndFileAlone() {
    QFETCH(QByteArray, rest);
    QVERIFY(open(R"({"mark_all": ["a"], )" + rest + "}"));
    add("b");
    QTest::mouseClick(dialog->pushButton_4, Qt::LeftButton);
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->last().text, QStringLiteral("保存完成！"));
    // The tag list is replaced and everything after it is expected back byte for byte, unusual
    // members included.
    QCOMPARE(folder->data(), R"({"mark_all": ["b", "a"], )" + rest + "}");
}

void AddWindowTest::closeStoresNothing() {
    const QByteArray data = store(R"(["a", "b"])");
    QVERIFY(open(data));
    add("c");
    // Rows are c, b, a after the addition, so this clicks b. The dialog thus holds both an unsaved
    // addition and an unsaved deletion when it is closed.
    gui::clickCell(dialog->tableWidget, 1, 0);
    boxes->answer(QMessageBox::Yes);
    gui::click(dialog->pushButton_2);
    gui::click(dialog->pushButton_3);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(main->form.get(), dialog); // hidden, kept until the next opener
    QCOMPARE(folder->data(), data);
    gui::click(main->pushButton_3);
    // The opener has replaced `form` and destroyed the old dialog, so the pointer must be fetched
    // again. The new one shows b, a, straight from the unchanged file.
    dialog = qobject_cast<add_window *>(main->form.get());
    QCOMPARE(rows(), QStringList({"b", "a"}));
}

QTEST_MAIN(AddWindowTest)
#include "tst_add_window.moc"
