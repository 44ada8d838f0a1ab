// The folder window on real folders and a real data.json: choosing a folder, the split of its
// entries, remembering a click, opening the editor and the Save that publishes the tagged names.
#include "FileSizeLimit.h"
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "store/ProgramPaths.h"
#include "windows/edit_file_window.h"
#include "windows/edit_window.h"
#include "windows/select_window.h"

#include <QDirIterator>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// The path label shows this until a folder is chosen. It is no path, so the first chooser starts
// in the program's folder instead.
const QString placeholder = QStringLiteral("此处为文件夹路径");

// Writes the text of data.json in the stored layout from raw JSON pieces. "file" comes first among
// the arguments, because these tests vary it most, yet it is the last key of the document. Nothing
// is checked, so a wrong type such as "[]" for "file" can be passed on purpose.
QByteArray store(const QByteArray &file, const QByteArray &markAll = "[]",
                 const QByteArray &fileAll = "[]", const QByteArray &mark = "{}") {
    return "{\"mark_all\": " + markAll + ", \"file_all\": " + fileAll + ", \"mark\": " + mark +
           ", \"file\": " + file + "}";
}

// Creates the entries under `root`; a name ending in "/" is a folder.
void makeEntries(const QString &root, const QStringList &entries) {
    // An existing folder is fine, so a test can call this again to add entries to one already
    // shown. Parent folders of a file are not created: ".config/" has to come before
    // ".config/inner" in the list.
    QVERIFY(QDir().mkpath(root));
    QDir dir(root);
    for (const QString &entry : entries) {
        if (entry.endsWith('/')) {
            QVERIFY(dir.mkpath(entry));
        } else {
            QFile file(dir.filePath(entry));
            // Opening for writing is enough to create the file; it stays empty and is closed at
            // the end of the block.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
}

// The order in which the platform lists the folder, which the untagged column keeps.
QStringList platformOrder(const QString &folder) {
    // The order depends on the file system and need not be alphabetical, so tests compute their
    // expectation from this instead of writing it down. The Hidden and System flags keep dot names
    // and special entries in.
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
    return names;
}

// A column shorter than the table reads as empty strings at its end: {"a"} for three rows becomes
// "a", "", "".
QStringList padded(QStringList texts, int rows) {
    while (texts.size() < rows)
        texts << QString();
    return texts;
}

// A column without a header item gives an empty string, so a lost header shows up as a failed
// comparison rather than a crash.
QStringList headerTexts(const QTableWidget *table) {
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *item = table->horizontalHeaderItem(c);
        out << (item ? item->text() : QString());
    }
    return out;
}

// Counts item objects, not texts. An item with an empty text counts too, which tells a cell that
// was really cleared from one that was only blanked.
int filledCells(const QTableWidget *table) {
    int filled = 0;
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            filled += table->item(r, c) ? 1 : 0;
    return filled;
}

} // namespace

// Each data row gets a fresh program folder for the two documents and a separate folder to be
// listed, so the program's own files do not turn up in the table.
class EditWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensFromTheMainWindow();
    void chooserStartFolderAndCancel();
    void splitsTheChosenFolder_data();
    void splitsTheChosenFolder();
    void failedRebuildsLeaveEmptyCells_data();
    void failedRebuildsLeaveEmptyCells();
    void rebuildReplacesEveryCell_data();
    void rebuildReplacesEveryCell();
    void clickRemembersTheEntry();
    void editActionOpensTheEditor();
    void editActionNotices_data();
    void editActionNotices();
    void savePublishesAndCloses();
    void failedSaveWritesNothing_data();
    void failedSaveWritesNothing();
    void closeSavesNothing();
    void namesThatAreNoUtf8AreRefused_data();
    void namesThatAreNoUtf8AreRefused();
    void namesAndPathsShowAsPlainText();

private:
    // Null when the window was not exposed in time, hence the QVERIFY around each call. The
    // fixture owns the window.
    edit_window *openWindow();
    // Answers the next folder chooser with `path` (a null string cancels) and records where it
    // started.
    void choose(const QString &path);

    std::unique_ptr<TempProgramFolder> program;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<ModalWatcher> boxes;
    std::unique_ptr<edit_window> window;
    // Both are written by the handler in choose() while the chooser is open and hold the values of
    // the last call.
    QString chooserStart;
    QString chooserTitle;
};

// Both documents exist and are empty of entries, so a test writes only what it needs. One that is
// about a missing data.json has to remove it.
void EditWindowTest::init() {
    program = std::make_unique<TempProgramFolder>();
    program->writeData(store("{}"));
    program->writePaths("{}");
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    boxes = std::make_unique<ModalWatcher>();
}

void EditWindowTest::cleanup() {
    QCOMPARE(boxes->unhandledDialogs(), 0);
    // The window goes first and takes along the editor it holds in form, while the watcher and the
    // folders still exist.
    window.reset();
    boxes.reset();
    folder.reset();
    program.reset();
}

edit_window *EditWindowTest::openWindow() {
    window = std::make_unique<edit_window>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window.get();
}

// The chooser is modal and runs inside the click at the end, so the handler has to be in place
// before it. When choose() returns, the path label and the table have been updated.
void EditWindowTest::choose(const QString &path) {
    // Cleared first, so that a chooser that never appeared cannot pass on the values of the call
    // before.
    chooserStart.clear();
    chooserTitle.clear();
    boxes->handleNextDialog([this, path](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        // Some other dialog is closed so that the click can return; the start folder then stays
        // empty and the caller's comparison fails.
        if (!chooser) {
            modal->close();
            return;
        }
        chooserStart = chooser->directory().absolutePath();
        chooserTitle = chooser->windowTitle();
        QCOMPARE(chooser->parentWidget(), window.get());
        QVERIFY(chooser->testOption(QFileDialog::ShowDirsOnly));
        // Tests for null, not for empty: QString() means cancel.
        if (path.isNull()) {
            chooser->reject();
        } else {
            chooser->setDirectory(path);
            static_cast<QDialog *>(chooser)->accept(); // QFileDialog hides it
        }
    });
    gui::click(window->pushButton);
}

void EditWindowTest::opensFromTheMainWindow() {
    select_window main;
    main.show();
    gui::click(main.pushButton_2);
    // A QPointer turns null when its object is destroyed, which is how the test sees below that
    // the old windows are gone.
    QPointer<edit_window> first = qobject_cast<edit_window *>(main.form.get());
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QVERIFY(!first->parentWidget());
    QCOMPARE(first->objectName(), QStringLiteral("Dialog"));
    QCOMPARE(first->windowTitle(), QStringLiteral("选择文件"));
    QCOMPARE(first->label_2->text(), placeholder);
    QCOMPARE(first->label_8, QString());
    QCOMPARE(first->tableWidget->rowCount(), 0);
    QCOMPARE(headerTexts(first->tableWidget), QStringList({"已标记文件", "未标记文件"}));
    QCOMPARE(first->tableWidget->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(first->tableWidget->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    QCOMPARE(first->tableWidget->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);

    // An editor opened from the first window goes with it when the button is pressed again.
    first->label_8 = QStringLiteral("a.txt");
    gui::click(first->pushButton_2);
    QPointer<QDialog> editor = first->form.get();
    QVERIFY(editor && editor->isVisible());

    // The main window keeps one window in its form slot. Replacing it destroys the old folder
    // window, and with it the editor that window held in its own slot.
    gui::click(main.pushButton_2);
    QVERIFY(!first);
    QVERIFY(!editor);
    auto *second = qobject_cast<edit_window *>(main.form.get());
    QVERIFY(second && second->isVisible());
    QCOMPARE(second->label_2->text(), placeholder);
    QCOMPARE(second->label_8, QString());
    QCOMPARE(boxes->count(), 0);
}

void EditWindowTest::chooserStartFolderAndCancel() {
    QVERIFY(openWindow());
    makeEntries(folder->path(), {"a", "b", "c/"});
    const QString path = folder->path();

    choose(path);
    QCOMPARE(chooserTitle, QStringLiteral("选取文件夹"));
    // No folder has been chosen yet, so the chooser starts in the program's folder.
    QCOMPARE(chooserStart, ProgramPaths::curpath());
    QCOMPARE(window->label_2->text(), path);
    QCOMPARE(window->tableWidget->rowCount(), 3);

    choose(path + "/c");
    // From the second time on it starts in the folder that is shown.
    QCOMPARE(chooserStart, path);
    QCOMPARE(window->label_2->text(), path + "/c");
    // "c" is empty, so the rows of the folder before must go as well as their texts.
    QCOMPARE(window->tableWidget->rowCount(), 0);

    choose(path);
    QCOMPARE(chooserStart, path + "/c");
    QCOMPARE(window->tableWidget->rowCount(), 3);

    // A cancel empties the path; the rebuild stops at the listing with the old row count.
    choose(QString());
    QCOMPARE(window->label_2->text(), QString());
    QCOMPARE(window->tableWidget->rowCount(), 3);
    // The three rows remain but their items are removed, so no name of the old folder can still be
    // clicked.
    QCOMPARE(filledCells(window->tableWidget), 0);
    QCOMPARE(headerTexts(window->tableWidget), QStringList({"已标记文件", "未标记文件"}));

    choose(path);
    // The cancel left no path, so the chooser falls back to the program's folder, as at the start.
    QCOMPARE(chooserStart, ProgramPaths::curpath());
    QCOMPARE(boxes->count(), 0);
}

// "tagged" is the expected left column in the order of the keys in "file". The right column is
// worked out in the test, since its order comes from the platform.
void EditWindowTest::splitsTheChosenFolder_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("tagged");

    // "e7" comes before "e2" because the key order counts, not the listing. "elsewhere" is a key
    // with no entry in this folder and is left out; "e2" counts as tagged although its list is
    // empty.
    QTest::newRow("ten entries, three tagged, in file key order")
        << QStringList{"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9"}
        << QByteArray(R"({"e7": ["t"], "elsewhere": [], "e2": [], "e5": ["t", "u"]})")
        << QStringList{"e7", "e2", "e5"};
    // "deep.txt" is a stored key, but that file lies inside "sub" and the listing does not go down
    // into it. The folder "sub" itself is an entry and can be tagged like a file.
    QTest::newRow("hidden entries and subfolders are listed, what is inside them is not")
        << QStringList{".hidden", ".config/", ".config/inner", "sub/", "sub/deep.txt", "plain.txt"}
        << QByteArray(R"({"sub": [], ".hidden": ["t"], "deep.txt": []})")
        << QStringList{"sub", ".hidden"};
    // The key "read.md" matches neither "Read.md" nor "read.MD", so names are compared with their
    // letter case. The Chinese key is stored here as plain UTF-8 bytes, which must be read like an
    // escaped one.
    QTest::newRow("letter case and Chinese names")
#ifdef Q_OS_WIN
        // Windows keeps one of two names that differ only in letter case.
        << QStringList{"Read.md", "文档.txt", "a b.txt"}
#else
        << QStringList{"Read.md", "read.MD", "文档.txt", "a b.txt"}
#endif
        << QByteArray("{\"read.md\": [], \"\xe6\x96\x87\xe6\xa1\xa3.txt\": [], \"a b.txt\": []}")
        << QStringList{"文档.txt", "a b.txt"};
    // The stored key "a" must not bring up a row of its own: rows come from the folder alone.
    QTest::newRow("empty folder") << QStringList{} << QByteArray(R"({"a": []})") << QStringList{};
    QTest::newRow("everything tagged")
        << QStringList{"x", "y"} << QByteArray(R"({"y": [], "x": []})") << QStringList{"y", "x"};
}

void EditWindowTest::splitsTheChosenFolder() {
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, tagged);
    makeEntries(folder->path(), entries);
    program->writeData(store(file));
    QVERIFY(openWindow());
    choose(folder->path());

    const QStringList listed = platformOrder(folder->path());
    // Keeps the direct children and drops the final slash: ".config/" becomes ".config", while
    // ".config/inner" still holds a slash and is skipped.
    QStringList topLevel;
    for (const QString &entry : entries)
        if (!entry.chopped(entry.endsWith('/') ? 1 : 0).contains('/'))
            topLevel << entry.chopped(entry.endsWith('/') ? 1 : 0);
    // Checks the helper's listing against the entries that were made before its order is used as
    // the expected one.
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()),
             QSet<QString>(topLevel.begin(), topLevel.end()));
    QStringList untagged;
    for (const QString &name : listed)
        if (!tagged.contains(name))
            untagged << name;

    QTableWidget *table = window->tableWidget;
    // There are as many rows as entries, not as many as the longer column needs: ten entries with
    // three tagged give ten rows, with three cells filled on the left and seven on the right.
    QCOMPARE(table->rowCount(), listed.size());
    QCOMPARE(gui::columnTexts(table, 0), padded(tagged, listed.size()));
    QCOMPARE(gui::columnTexts(table, 1), padded(untagged, listed.size()));
    QCOMPARE(headerTexts(table), QStringList({"已标记文件", "未标记文件"}));
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            if (const QTableWidgetItem *item = table->item(r, c))
                QCOMPARE(item->textAlignment(), int(Qt::AlignCenter));
    // Sorting in the table would move items between rows and undo both orders.
    QVERIFY(!table->isSortingEnabled());
    QCOMPARE(boxes->count(), 0);
}

void EditWindowTest::failedRebuildsLeaveEmptyCells_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("removeFolder");
    QTest::addColumn<int>("rows"); // after the failed rebuild; the folder first showed 3 rows
    // The folder shows three entries and then gets "d". The row count is set from the listing,
    // before the store is read: with the folder gone the listing fails and the count stays 3, with
    // a bad store the listing succeeds and the count is already 4.
    QTest::newRow("folder gone: old row count") << store("{}") << true << 3;
    QTest::newRow("data.json broken: new row count") << QByteArray("{\"file\": ") << false << 4;
    QTest::newRow("data.json without file") << QByteArray(R"({"mark_all": []})") << false << 4;
    QTest::newRow("file is an array") << store("[]") << false << 4;
    QTest::newRow("data.json missing") << QByteArray() << false << 4;
}

void EditWindowTest::failedRebuildsLeaveEmptyCells() {
    QFETCH(QByteArray, data);
    QFETCH(bool, removeFolder);
    QFETCH(int, rows);
    // A subfolder, so that it can be removed while the temporary folder itself stays for
    // cleanup().
    const QString path = folder->path() + "/shown";
    makeEntries(path, {"a", "b", "c"});
    program->writeData(store(R"({"a": []})"));
    QVERIFY(openWindow());
    choose(path);
    // Shows that a cell was filled before, so that finding none later means that the rebuild
    // emptied the table.
    QCOMPARE(gui::columnTexts(window->tableWidget, 0), QStringList({"a", "", ""}));

    makeEntries(path, {"d"});
    if (removeFolder)
        QVERIFY(QDir(path).removeRecursively());
    if (data.isEmpty())
        QVERIFY(QFile::remove(program->filePath("data.json")));
    else
        program->writeData(data);
    // Rebuilds from the path in the label without a chooser, as happens when the editor reports a
    // save.
    window->set_tab();

    QCOMPARE(window->label_2->text(), path);
    QCOMPARE(window->tableWidget->rowCount(), rows);
    QCOMPARE(filledCells(window->tableWidget), 0);
    QCOMPARE(headerTexts(window->tableWidget), QStringList({"已标记文件", "未标记文件"}));
    QCOMPARE(boxes->count(), 0);
}

// A rebuild gives the cells already shown their new texts: whatever the two splits, the table must
// read exactly as a fresh one, every filled cell centred and nothing left selected.
void EditWindowTest::rebuildReplacesEveryCell_data() {
    // "tagged" is in key order and is compared as it stands. "untagged" is only a set of names,
    // which the test puts into the platform's order first.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("tagged");
    QTest::addColumn<QStringList>("untagged");
    // "a" moves from the right column to the left, behind "b", because its key comes later in
    // "file".
    QTest::newRow("one entry tagged") << store(R"({"b": []})") << store(R"({"b": [], "a": []})")
                                      << QStringList{"b", "a"} << QStringList{"c"};
    QTest::newRow("every entry untagged") << store(R"({"a": [], "b": [], "c": []})") << store("{}")
                                          << QStringList() << QStringList{"a", "b", "c"};
    QTest::newRow("every entry tagged") << store("{}") << store(R"({"c": [], "a": [], "b": []})")
                                        << QStringList{"c", "a", "b"} << QStringList();
    // "{" is no complete document, so the names already shown must vanish from both columns, the
    // untagged ones too.
    QTest::newRow("store unreadable")
        << store(R"({"a": []})") << QByteArray("{") << QStringList() << QStringList();
}

void EditWindowTest::rebuildReplacesEveryCell() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, tagged);
    QFETCH(QStringList, untagged);
    makeEntries(folder->path(), {"a", "b", "c"});
    program->writeData(before);
    QVERIFY(openWindow());
    choose(folder->path());
    QTableWidget *table = window->tableWidget;
    // Leaves a selection and a current cell behind; without these clicks the check for an empty
    // selection below would pass by itself.
    gui::clickCell(table, 0, 0);
    gui::clickCell(table, 0, 1);

    program->writeData(after);
    window->set_tab();
    const QStringList order = platformOrder(folder->path());
    // Sorts names by their position in the listing, as the right column is expected to show them.
    const auto inListedOrder = [&](QStringList names) {
        std::sort(names.begin(), names.end(), [&](const QString &x, const QString &y) {
            return order.indexOf(x) < order.indexOf(y);
        });
        return names;
    };
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(gui::columnTexts(table, 0), padded(tagged, 3));
    QCOMPARE(gui::columnTexts(table, 1), padded(inListedOrder(untagged), 3));
    // Counts the items themselves, so one left over with an empty text is caught. With "b" and "a"
    // tagged and "c" not, three of the six cells hold an item.
    QCOMPARE(filledCells(table), tagged.size() + untagged.size());
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            if (const QTableWidgetItem *item = table->item(r, c))
                QCOMPARE(item->textAlignment(), int(Qt::AlignCenter));
    QVERIFY(table->selectedItems().isEmpty());
    QCOMPARE(headerTexts(table), QStringList({"已标记文件", "未标记文件"}));
    QCOMPARE(boxes->count(), 0);
}

void EditWindowTest::clickRemembersTheEntry() {
    makeEntries(folder->path(), {"tagged.txt", "one", "two"});
    program->writeData(store(R"({"tagged.txt": []})"));
    QVERIFY(openWindow());
    choose(folder->path());
    QTableWidget *table = window->tableWidget;

    gui::clickCell(table, 0, 0);
    QCOMPARE(window->label_8, QStringLiteral("tagged.txt"));
    gui::clickCell(table, 1, 1);
    // Which of "one" and "two" is in this row depends on the platform's listing, so the expected
    // name is read from the table.
    QCOMPARE(window->label_8, table->item(1, 1)->text());
    const QString clicked = window->label_8;
    // Two of three entries are untagged and one is tagged, so the left column ends after row 0 and
    // this cell has no item. The click must not wipe the remembered name.
    gui::clickCell(table, 2, 0); // an empty cell
    QCOMPARE(window->label_8, clicked);

    // A new folder keeps the name; "编辑" then edits it in the new folder.
    const QString other = folder->path() + "/one";
    // The file has to go first, since a folder of the same name cannot be made beside it.
    QFile::remove(other);
    makeEntries(folder->path(), {"one/"});
    choose(other);
    QCOMPARE(window->tableWidget->rowCount(), 0);
    // The name outlives the table it was clicked in. The editor therefore gets the old name
    // together with the new folder, though the new folder has no such entry.
    QCOMPARE(window->label_8, clicked);
    gui::click(window->pushButton_2);
    auto *editor = qobject_cast<edit_file_window *>(window->form.get());
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->label->text(), clicked);
    QCOMPARE(editor->label_4, other);
    QCOMPARE(boxes->count(), 0);
}

void EditWindowTest::editActionOpensTheEditor() {
    makeEntries(folder->path(), {"a.txt"});
    program->writeData(store("{}", R"(["t", "u"])"));
    QVERIFY(openWindow());
    choose(folder->path());
    gui::clickCell(window->tableWidget, 0, 1);
    gui::click(window->pushButton_2);

    QPointer<edit_file_window> first = qobject_cast<edit_file_window *>(window->form.get());
    QVERIFY(first && first->isVisible());
    // Without a Qt parent the editor is a window of its own, and the form slot alone decides how
    // long it lives.
    QVERIFY(!first->parentWidget());
    QCOMPARE(first->label->text(), QStringLiteral("a.txt"));
    // The folder is handed over next to the bare name; the editor joins the two when it saves the
    // path.
    QCOMPARE(first->label_4, folder->path());
    QCOMPARE(first->label_5, QString());
    QCOMPARE(gui::columnTexts(first->tableWidget), QStringList({"t", "u"}));

    // Each press builds a new editor and the one before goes.
    gui::click(window->pushButton_2);
    QVERIFY(!first);
    QVERIFY(window->form && window->form->isVisible());
    QCOMPARE(boxes->count(), 0);
}

void EditWindowTest::editActionNotices_data() {
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("notices");
    // Tells whether the press puts a new editor into the slot, which destroys the one that was
    // open, or leaves the slot alone.
    QTest::addColumn<bool>("slotReplaced");

    // The store is fine here, so a new editor is built and takes the slot, but with no name to
    // edit it stays hidden behind the notice. The editor that was open is gone.
    QTest::newRow("no entry clicked: a hidden editor replaces the open one")
        << false << store("{}", R"(["t"])") << QStringList{"请选择要编辑的文件哟！"} << true;
    // Two notices come up: the first says that no data was found, the second is the folder
    // window's own. The later rows, where the document can be read but its tag list cannot be
    // used, give the second one only.
    QTest::newRow("data.json unreadable: the open editor stays")
        << true << QByteArray("{broken")
        << QStringList{"未查询到数据！请先自定义标签！", "出错了！如果没自定义标签请先自定义标签！"}
        << false;
    QTest::newRow("data.json missing")
        << true << QByteArray()
        << QStringList{"未查询到数据！请先自定义标签！", "出错了！如果没自定义标签请先自定义标签！"}
        << false;
    QTest::newRow("no mark_all") << true << QByteArray(R"({"file": {}})")
                                 << QStringList{"出错了！如果没自定义标签请先自定义标签！"}
                                 << false;
    // One entry that is no string spoils the whole list; the valid "t" before it is not offered
    // alone.
    QTest::newRow("mark_all holds a number")
        << true << store("{}", R"(["t", 1])")
        << QStringList{"出错了！如果没自定义标签请先自定义标签！"} << false;
}

void EditWindowTest::editActionNotices() {
    QFETCH(bool, clicked);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, notices);
    QFETCH(bool, slotReplaced);

    makeEntries(folder->path(), {"a.txt"});
    program->writeData(store("{}", R"(["t"])"));
    QVERIFY(openWindow());
    choose(folder->path());
    // No entry of this name exists in the folder: the edit button takes what label_8 holds and
    // does not look it up in the table.
    window->label_8 = QStringLiteral("open.txt");
    gui::click(window->pushButton_2);
    QPointer<QDialog> before = window->form.get();
    QVERIFY(before && before->isVisible());

    // An empty name is the state of a window in which nothing has been clicked yet.
    window->label_8 = clicked ? QStringLiteral("a.txt") : QString();
    if (data.isEmpty())
        QVERIFY(QFile::remove(program->filePath("data.json")));
    else
        program->writeData(data);
    gui::click(window->pushButton_2);

    QCOMPARE(boxes->texts(), notices);
    for (const ModalWatcher::Box &box : boxes->boxes()) {
        QCOMPARE(box.title, QStringLiteral("通知"));
        // The notices ask nothing, so Yes is the one button they have.
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    }
    // The last notice is the folder window's own.
    QCOMPARE(boxes->last().parent, window.get());
    if (slotReplaced) {
        QVERIFY(!before);
        QVERIFY(window->form);
        QVERIFY(!window->form->isVisible());
    } else {
        QVERIFY(before);
        // The same object, not merely some visible editor: the tags already chosen in it would be
        // lost with a new one.
        QCOMPARE(window->form.get(), before.data());
        QVERIFY(before->isVisible());
    }
}

void EditWindowTest::savePublishesAndCloses() {
    makeEntries(folder->path(), {"b", "z"});
    // Save works on the whole document: names tagged in other folders are published too.
    program->writeData(
        R"({"mark_all": ["t", "u"], "file_all": ["old", "b", "old"], )"
        R"("mark": {"t": ["b"], "x": []}, "file": {"b": ["t"], "far": ["u", "t"]}})");
    QVERIFY(openWindow());
    choose(folder->path());
    gui::click(window->pushButton_3);

    // "file_all" drops its repeated "old" and gains "far", while "b" is already there. In "mark",
    // "t" gets "b" and "far" appended although it held "b" before. "u" has no list in "mark", so
    // the tag "u" of "far" is skipped and no key is made; "x" is left alone.
    QCOMPARE(program->data(),
             QByteArray(R"({"mark_all": ["t", "u"], "file_all": ["old", "b", "far"], )"
                        R"("mark": {"t": ["b", "b", "far"], "x": []}, )"
                        R"("file": {"b": ["t"], "far": ["u", "t"]}})"));
    QCOMPARE(boxes->texts(), QStringList{"数据已保存！"});
    QCOMPARE(boxes->last().title, QStringLiteral("通知"));
    QCOMPARE(boxes->last().parent, window.get());
    QVERIFY(!window->isVisible());
    // The paths were stored when the editor saved, so publishing leaves path.json alone.
    QCOMPARE(program->paths(), QByteArray("{}"));

    // Every Save appends again (the window shown once more, as a user cannot press a hidden one).
    window->show();
    gui::click(window->pushButton_3);
    // The second Save differs between the two parts: "file_all" holds each name once and stays the
    // same, while "mark" takes "b" and "far" again and grows from three entries to five.
    QCOMPARE(program->data(),
             QByteArray(R"({"mark_all": ["t", "u"], "file_all": ["old", "b", "far"], )"
                        R"("mark": {"t": ["b", "b", "far", "b", "far"], "x": []}, )"
                        R"("file": {"b": ["t"], "far": ["u", "t"]}})"));
}

void EditWindowTest::failedSaveWritesNothing_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("writeFails");
    QTest::newRow("not JSON") << QByteArray("{\"file\": {}") << false;
    // Each of the next rows leaves out one key. Save needs all three parts and must refuse before
    // it writes, even where, as with the empty tag list of "a" here, little would change.
    QTest::newRow("no file_all") << QByteArray(R"({"mark_all": [], "mark": {}, "file": {"a": []}})")
                                 << false;
    QTest::newRow("no mark") << QByteArray(R"({"mark_all": [], "file_all": [], "file": {"a": []}})")
                             << false;
    QTest::newRow("no file") << QByteArray(R"({"mark_all": [], "file_all": [], "mark": {}})")
                             << false;
    // The key is there but of the wrong type: a list cannot hold names under a tag, just as the
    // object in the next row cannot be appended to.
    QTest::newRow("mark is a list") << store(R"({"a": ["t"]})", "[]", "[]", "[]") << false;
    QTest::newRow("file_all is an object") << store(R"({"a": []})", "[]", "{}") << false;
    QTest::newRow("missing") << QByteArray() << false;
#ifdef Q_OS_UNIX
    // The document is sound and Save gets as far as writing it. The 40000 letters in "mark_all"
    // take it over the 1024 bytes allowed during the click.
    QTest::newRow("cannot be written")
        << store(R"({"a": ["t"]})", "[\"" + QByteArray(40000, 't') + "\"]", "[]", R"({"t": []})")
        << true;
#endif
}

void EditWindowTest::failedSaveWritesNothing() {
    QFETCH(QByteArray, data);
    QFETCH(bool, writeFails);
    if (data.isEmpty())
        QVERIFY(QFile::remove(program->filePath("data.json")));
    else
        program->writeData(data);
    // Opening the window on a broken or missing document gives no notice, so the single one
    // counted below comes from Save.
    QVERIFY(openWindow());
    {
#ifdef Q_OS_UNIX
        // Held for the click alone; it ends with the block, before the files are read back.
        std::unique_ptr<FileSizeLimit> limit;
        if (writeFails)
            limit = std::make_unique<FileSizeLimit>(1024);
#endif
        gui::click(window->pushButton_3);
    }

    QCOMPARE(boxes->count(), 1);
    QVERIFY2(boxes->last().text.startsWith(QStringLiteral("保存失败，数据没有保存：")),
             qPrintable(boxes->last().text));
    // A text longer than the prefix names a cause as well.
    QVERIFY(boxes->last().text.size() > QStringLiteral("保存失败，数据没有保存：").size());
    QCOMPARE(boxes->last().parent, window.get());
    QCOMPARE(program->data(), data);
    QCOMPARE(program->exists("data.json"), !data.isEmpty());
    QVERIFY(window->isVisible());
    // The two documents, or path.json alone where data.json was removed: a failed Save neither
    // creates the missing file nor leaves another behind.
    QCOMPARE(QDir(program->path()).entryList(QDir::Files).size(), data.isEmpty() ? 1 : 2);
}

void EditWindowTest::closeSavesNothing() {
    // Chosen so that a Save would show: it would add "a" to "file_all" and to the list of "t".
    // Unchanged bytes therefore mean that nothing was published.
    program->writeData(store(R"({"a": ["t"]})", "[]", "[]", R"({"t": []})"));
    QVERIFY(openWindow());
    gui::click(window->pushButton_4);
    QVERIFY(!window->isVisible());
    QCOMPARE(program->data(), store(R"({"a": ["t"]})", "[]", "[]", R"({"t": []})"));
    QCOMPARE(boxes->count(), 0);
}

// A Linux file name is bytes. Two names that differ only in bytes that are no UTF-8 are listed
// apart, neither counts as tagged through a stored name that merely reads alike, and tagging one
// is refused: the program could not hand its name back to the system.
void EditWindowTest::namesThatAreNoUtf8AreRefused_data() {
    // "listed" is the name as the window must show it. Each byte that is not valid becomes the
    // unit 0xDC00 plus the byte, so 0xff turns into 0xDCFF and no two bytes share a unit. The
    // second row has the same two bytes the other way round.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("listed");
    QTest::newRow("bad\\xff\\xfename.txt")
        << QByteArray("bad\xff\xfename.txt")
        << QStringLiteral("bad") + QChar(0xdcff) + QChar(0xdcfe) + QStringLiteral("name.txt");
    QTest::newRow("bad\\xfe\\xffname.txt")
        << QByteArray("bad\xfe\xffname.txt")
        << QStringLiteral("bad") + QChar(0xdcfe) + QChar(0xdcff) + QStringLiteral("name.txt");
}

void EditWindowTest::namesThatAreNoUtf8AreRefused() {
#ifndef Q_OS_LINUX
    QSKIP("only Linux file names are bytes in any encoding");
#else
    QFETCH(QByteArray, bytes);
    QFETCH(QString, listed);
    for (const QByteArray &name :
         {QByteArray("bad\xff\xfename.txt"), QByteArray("bad\xfe\xffname.txt")}) {
        // Made with the system call so that the bytes reach the disk as written here, with no
        // conversion from a QString in between.
        const QByteArray path = QFile::encodeName(folder->path()) + '/' + name;
        // Covers both calls: when open fails it returns -1, and closing that fails too.
        QVERIFY(::close(::open(path.constData(), O_CREAT | O_WRONLY, 0644)) == 0);
    }
    makeEntries(folder->path(), {"good.txt"});
    // What a listing that decoded the bytes would have stored for either of them.
    const QByteArray data =
        store(R"({"good.txt": ["A"], "bad\ufffd\ufffdname.txt": ["A"]})", R"(["A"])");
    program->writeData(data);
    QVERIFY(openWindow());
    choose(folder->path());
    // The stored key with the two replacement characters must match neither file, so "good.txt" is
    // the one tagged entry among three rows.
    QCOMPARE(gui::columnTexts(window->tableWidget, 0), padded({"good.txt"}, 3));
    const QStringList untagged = gui::columnTexts(window->tableWidget, 1);
    QCOMPARE(untagged.size(), 3);
    QVERIFY(untagged.contains(listed));
    // Two of the three entries are untagged, which leaves one cell of this column empty.
    QCOMPARE(untagged.count(QString()), 1);
    QCOMPARE(QSet<QString>(untagged.begin(), untagged.end()).size(), 3); // the twins apart

    // The row is looked up, since the order of the two names depends on the listing.
    gui::clickCell(window->tableWidget, int(untagged.indexOf(listed)), 1);
    // A click remembers even a name that cannot be tagged; the refusal comes with the edit button.
    QCOMPARE(window->label_8, listed);
    gui::click(window->pushButton_2);
    QCOMPARE(boxes->texts(),
             QStringList{QStringLiteral("文件名含有无法识别的字符，无法标记此文件！")});
    QCOMPARE(boxes->last().parent, static_cast<QWidget *>(window.get()));
    // Either no editor was built or it was not shown; both keep the user from tagging the file.
    QVERIFY(window->form == nullptr || !window->form->isVisible());
    QCOMPARE(program->data(), data);
    QCOMPARE(program->paths(), QByteArray("{}"));
#endif
}

// A name, a path or a tag is shown as it is: "<b>" in it is no markup.
void EditWindowTest::namesAndPathsShowAsPlainText() {
    // The slash in "</i>" separates folders, so this makes "<i>folder<" with "i>" inside it. The
    // whole path still reads like markup in the label, which is what counts here.
    const QString root = folder->filePath(QStringLiteral("<i>folder</i>"));
    makeEntries(root, {"<b>bold.txt"});
    program->writeData(store("{}", R"(["<u>A</u>"])"));
    QVERIFY(openWindow());
    choose(root);
    // A QLabel left at its default guesses the format from the text and would render such a path
    // as rich text, so the format has to be fixed.
    QCOMPARE(window->label_2->textFormat(), Qt::PlainText);
    QCOMPARE(window->label_2->text(), root);
    gui::clickCell(window->tableWidget, 0, 1);
    gui::click(window->pushButton_2);
    auto *editor = qobject_cast<edit_file_window *>(window->form.get());
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->label->textFormat(), Qt::PlainText);
    QCOMPARE(editor->label->text(), QStringLiteral("<b>bold.txt"));
    // A notice that holds such a name shows it as plain text too.
    gui::click(window->pushButton_3); // Save: "数据已保存！"
    // "file" is empty, so there is nothing to publish, yet Save still succeeds and gives its one
    // notice.
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->last().format, Qt::PlainText);
}

// Provides main() with the application object for the widgets. The Q_OBJECT class lives in this
// source file, so its .moc has to be included after it.
QTEST_MAIN(EditWindowTest)
#include "tst_edit_window.moc"
