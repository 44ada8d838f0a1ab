// The search window on real windows and real files: both modes, the tag selection, the tag search,
// the two double-clicks that open the open-path dialog, and what a damaged tag document does.
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "windows/openfile_window.h"
#include "windows/search_window.h"
#include "windows/select_window.h"

#include <QDir>
#include <QPointer>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {

// Tags A, B, C, D; files in `file` that are partly unpublished; "none.txt" is published but no key
// of `file`; "empty.txt" has an empty list and no path.
const QByteArray kData = R"({"mark_all": ["A", "B", "C", "D"],
    "file_all": ["ab.txt", "b c.txt", "none.txt", "ab.txt", "empty.txt", "a.txt"],
    "mark": {},
    "file": {"ab.txt": ["B", "A"], "b c.txt": ["C", "B"], "empty.txt": [], "a.txt": ["A"],
             "abc.txt": ["A", "B", "C"]}})";
// Of the keys of `file`, empty.txt alone has no path here, and the failure cases use it for that.
// abc.txt has a path though `file_all` does not publish it, so a tag search can still open it.
const QByteArray kPaths = R"({"ab.txt": "C:/data/ab.txt", "b c.txt": "/home/u/my docs/b c.txt",
    "a.txt": "D:/x/a.txt", "abc.txt": "/abc.txt", "none.txt": "/none.txt"})";
// All four members are present but empty, so reading succeeds and what the tests see is the
// handling of empty lists, not of a damaged document.
const QByteArray kFresh = R"({"mark_all": [], "file_all": [], "mark": {}, "file": {}})";

// A search without a match puts this text in the table as an ordinary row. A double-click on that
// row is therefore treated like one on a file name, and fails for lack of a path.
const QString kNoResult = QStringLiteral("未搜索到满足要求的文件！");
const QString kError = QStringLiteral("出错了！");

// Gives the first row with exactly this text, or -1. kData publishes "ab.txt" twice, at rows 0 and
// 3, and the result for it is 0.
int rowOf(const QListWidget *list, const QString &text) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == text)
            return row;
    return -1;
}

// A missing text fails the test here, before a row of -1 could reach the click. QVERIFY2 returns
// from this helper alone, so the calling test runs on after such a failure.
void clickEntry(QListWidget *list, const QString &text) {
    const int row = rowOf(list, text);
    QVERIFY2(row >= 0, qPrintable(text));
    gui::clickItem(list, row);
}

// In the left list a double-click also has the effect of a single click, so callers must expect
// the table or the selection to change as well.
void doubleClickEntry(QListWidget *list, const QString &text) {
    const int row = rowOf(list, text);
    QVERIFY2(row >= 0, qPrintable(text));
    gui::doubleClickItem(list, row);
}

// Rows without an item are skipped, so a blank or empty table passes; the tests compare the texts
// too. The alignment must equal Qt::AlignCenter exactly: centring in one direction only fails.
bool allCentred(const QTableWidget *table) {
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, 0);
        if (item && item->textAlignment() != Qt::AlignCenter)
            return false;
    }
    return true;
}

// Blank means that the cell has no item at all; an item with an empty text does not count. A table
// with no rows passes, which is why callers also compare the row count.
bool allBlank(const QTableWidget *table) {
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0))
            return false;
    return true;
}

// Without a header item this returns an empty string, so the comparison in the test fails instead
// of a null pointer being followed.
QString headerText(const QTableWidget *table) {
    const QTableWidgetItem *header = table->horizontalHeaderItem(0);
    return header ? header->text() : QString();
}

// The widgets only tag mode shows.
QList<QWidget *> tagModeWidgets(const search_window &w) {
    return {w.listWidget_2, w.line_2, w.label_2, w.pushButton_3, w.pushButton_4};
}

// Null both when the window holds no dialog and when it holds one of another type, so one QVERIFY
// on the result covers both.
openfile_window *openDialog(const search_window &w) {
    return qobject_cast<openfile_window *>(w.form.get());
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so each row starts from kData and
// kPaths with no notices counted. The windows are locals of the test functions and are gone before
// cleanup() removes the folder.
class SearchWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensInFileNameMode();
    void modeEntries_data();
    void modeEntries();
    void freshDocument();
    void clickShowsTheFileTags_data();
    void clickShowsTheFileTags();
    void clickReadsTheDocumentAfresh();
    void longListReachesItsLastName();
    void selection();
    void tagSearch_data();
    void tagSearch();
    void searchReplacesTheWholeTable();
    void clearKeepsBlankRows();
    void fileNameModeOpensTheStoredPath();
    void tagModeOpensTheStoredPath();
    void showsThePathInWindowsForm_data();
    void showsThePathInWindowsForm();
    void doubleClicksThatOpenNothing();
    void doubleClickFailures_data();
    void doubleClickFailures();
    void unreadableTagDocument_data();
    void unreadableTagDocument();
    void mainWindowOpensTheSearchWindow();
    void mainWindowRefusesAnUnreadableDocument_data();
    void mainWindowRefusesAnUnreadableDocument();

private:
    // A search window on the current files, shown.
    std::unique_ptr<search_window> shownWindow();
    // Clicking this while already in tag mode is not idle: it enters the mode again, which empties
    // the selection and blanks the table's rows. Some tests depend on that.
    void tagMode(search_window &w) { gui::click(w.pushButton_2); }
    // Adds to whatever is selected already; it does not start a new selection.
    void search(search_window &w, const QStringList &tags);

    std::unique_ptr<TempProgramFolder> folder_;
    std::unique_ptr<ModalWatcher> watcher_;
};

// The files have to exist before any window is made, because the search window lists the published
// names as it is built.
void SearchWindowTest::init() {
    folder_ = std::make_unique<TempProgramFolder>();
    folder_->writeData(kData);
    folder_->writePaths(kPaths);
    watcher_ = std::make_unique<ModalWatcher>();
}

// Takes things down in the reverse order of init().
void SearchWindowTest::cleanup() {
    watcher_.reset();
    folder_.reset();
}

std::unique_ptr<search_window> SearchWindowTest::shownWindow() {
    auto w = std::make_unique<search_window>();
    w->show();
    // The clicks need a window that is really on screen and laid out. QVERIFY cannot be used here,
    // since it expands to a plain return and this function returns a value; qFatal ends the run
    // instead.
    if (!QTest::qWaitForWindowExposed(w.get()))
        qFatal("the search window was never shown");
    return w;
}

// Selects the tags by clicking them in the left list (tag mode), then presses "开始筛选".
void SearchWindowTest::search(search_window &w, const QStringList &tags) {
    // Tags selected by an earlier call in the same mode stay selected: {"C"} followed by {"D"}
    // searches for files with both. With an empty list just the button is pressed.
    for (const QString &tag : tags)
        clickEntry(w.listWidget, tag);
    gui::click(w.pushButton_3);
}

void SearchWindowTest::opensInFileNameMode() {
    auto w = shownWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("查找文件"));
    // label_8 is a string, not a widget, and holds the mode: "0" for file names, "1" for tags.
    QCOMPARE(w->label_8, QStringLiteral("0"));
    QCOMPARE(w->label_3->text(), QStringLiteral("文件名筛选模式"));
    QCOMPARE(w->label->text(), QStringLiteral("文件列表"));
    // The names appear in published order and "ab.txt" appears twice: the list does not merge
    // duplicates.
    QCOMPARE(gui::itemTexts(w->listWidget),
             QStringList({"ab.txt", "b c.txt", "none.txt", "ab.txt", "empty.txt", "a.txt"}));
    // isVisible() is true for a child only when its window is shown as well, so these checks need
    // shownWindow().
    const QList<QWidget *> bothModes{w->pushButton, w->pushButton_2, w->listWidget,
                                     w->label,      w->label_3,      w->tableWidget};
    for (QWidget *shown : bothModes)
        QVERIFY2(shown->isVisible(), qPrintable(shown->objectName()));
    for (QWidget *hidden : tagModeWidgets(*w))
        QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
    QCOMPARE(w->tableWidget->rowCount(), 0);
    QCOMPARE(w->tableWidget->columnCount(), 1);
    QCOMPARE(w->tableWidget->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The window holds no dialog until a double-click opens one.
    QVERIFY(!w->form);
    QCOMPARE(watcher_->count(), 0);
}

// Each entry blanks the table but keeps its rows, empties the selection, and lists what the
// document holds now, not what it held when the window was built.
void SearchWindowTest::modeEntries_data() {
    QTest::addColumn<bool>("fromTagMode");
    QTest::addColumn<bool>("toTagMode");
    QTest::newRow("tag mode from file-name mode") << false << true;
    QTest::newRow("file-name mode from tag mode") << true << false;
    QTest::newRow("tag mode again") << true << true;
    QTest::newRow("file-name mode again") << false << false;
}

// Fills the table and the selection first, swaps the document, then enters a mode, so that each
// leftover of the old state would show.
void SearchWindowTest::modeEntries() {
    QFETCH(bool, fromTagMode);
    QFETCH(bool, toTagMode);
    auto w = shownWindow();
    if (fromTagMode) {
        tagMode(*w);
        search(*w, {"A"}); // ab.txt, a.txt, abc.txt
    } else {
        clickEntry(w->listWidget, QStringLiteral("b c.txt")); // C, B
    }
    // Searching for A finds ab.txt, a.txt and abc.txt, three rows; clicking "b c.txt" lists its
    // tags C and B, two rows.
    const int rows = fromTagMode ? 3 : 2;
    QCOMPARE(w->tableWidget->rowCount(), rows);
    QVERIFY(!allBlank(w->tableWidget));
    // A click fills the selection in file-name mode too, although its list is hidden there, so
    // there is something to empty in either case.
    QVERIFY(w->listWidget_2->count() > 0);

    // Shares no file name with kData and leaves out `mark`, so the lists below can only come from
    // a new read, and one that does not need `mark`.
    folder_->writeData(R"({"mark_all": ["new tag", "A"], "file_all": ["new.txt"], "file": {}})");
    gui::click(toTagMode ? w->pushButton_2 : w->pushButton);

    QCOMPARE(w->label_8, toTagMode ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(w->label_3->text(),
             toTagMode ? QStringLiteral("标签名筛选模式") : QStringLiteral("文件名筛选模式"));
    QCOMPARE(w->label->text(), toTagMode ? QStringLiteral("全部标签") : QStringLiteral("文件列表"));
    if (toTagMode)
        QCOMPARE(w->label_2->text(), QStringLiteral("已选择的标签"));
    for (QWidget *tagModeOnly : tagModeWidgets(*w))
        QCOMPARE(tagModeOnly->isVisible(), toTagMode);
    QVERIFY(w->listWidget->isVisible());
    QVERIFY(w->tableWidget->isVisible());
    QCOMPARE(gui::itemTexts(w->listWidget),
             toTagMode ? QStringList({"new tag", "A"}) : QStringList({"new.txt"}));
    // The rows stay while their items go. Comparing the count matters because allBlank() would
    // also accept a table without rows.
    QCOMPARE(w->tableWidget->rowCount(), rows);
    QVERIFY(allBlank(w->tableWidget));
    QCOMPARE(w->listWidget_2->count(), 0);
    QCOMPARE(watcher_->count(), 0);
}

// With nothing selected a search lists every key of `file`. Here `file` has no keys, so even that
// search ends in the no-result row.
void SearchWindowTest::freshDocument() {
    folder_->writeData(kFresh);
    auto w = shownWindow();
    QCOMPARE(w->listWidget->count(), 0);
    tagMode(*w);
    QCOMPARE(w->listWidget->count(), 0);
    gui::click(w->pushButton_3);
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList{kNoResult});
    QCOMPARE(headerText(w->tableWidget), QStringLiteral("搜索结果"));
    QVERIFY(allCentred(w->tableWidget));
    QCOMPARE(watcher_->count(), 0);
}

// The clicks of a row are made in order on one window, and `table` is what must stand after the
// last of them.
void SearchWindowTest::clickShowsTheFileTags_data() {
    QTest::addColumn<bool>("inTagMode");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("table");
    QTest::newRow("tags in stored order")
        << false << QStringList{"ab.txt"} << QStringList{"B", "A"};
    // ab.txt fills two rows with B and A; a.txt then has the single tag A, and no second row may
    // be left over.
    QTest::newRow("the table shrinks to the file's tags")
        << false << QStringList{"ab.txt", "a.txt"} << QStringList{"A"};
    // none.txt is published but is no key of `file`, so C and B from the click on "b c.txt" stay
    // in the table.
    QTest::newRow("a name that is no key of file leaves the table")
        << false << QStringList{"b c.txt", "none.txt"} << QStringList{"C", "B"};
    // Unlike a missing key, a key with an empty list is a valid answer: it replaces the two rows
    // of ab.txt with none.
    QTest::newRow("an empty tag list leaves no rows")
        << false << QStringList{"ab.txt", "empty.txt"} << QStringList();
    // The click looks up "A" as a key of `file` and finds none; as nothing was shown before, the
    // table stays without rows.
    QTest::newRow("in tag mode a tag is no file name") << true << QStringList{"A"} << QStringList();
}

void SearchWindowTest::clickShowsTheFileTags() {
    QFETCH(bool, inTagMode);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, table);
    auto w = shownWindow();
    if (inTagMode)
        tagMode(*w);
    for (const QString &name : clicks)
        clickEntry(w->listWidget, name);
    QCOMPARE(gui::columnTexts(w->tableWidget), table);
    QVERIFY(allCentred(w->tableWidget));
    // The header is expected even in the cases that leave the table without rows.
    QCOMPARE(headerText(w->tableWidget), QStringLiteral("搜索结果"));
    QCOMPARE(watcher_->count(), 0);
}

void SearchWindowTest::clickReadsTheDocumentAfresh() {
    auto w = shownWindow();
    clickEntry(w->listWidget, QStringLiteral("ab.txt"));
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList({"B", "A"}));
    // Holds nothing but `file`, so this also shows that a click needs no other member of the
    // document.
    folder_->writeData(R"({"file": {"ab.txt": ["new", "list", "of tags"]}})");
    clickEntry(w->listWidget, QStringLiteral("ab.txt"));
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList({"new", "list", "of tags"}));
    // In tag mode a tag that is also a file name shows that file's tags.
    folder_->writeData(R"({"mark_all": ["ab.txt"], "file": {"ab.txt": ["X"]}})");
    // Entering the mode reads `mark_all` again, which is what puts "ab.txt" into the left list as
    // a tag.
    tagMode(*w);
    clickEntry(w->listWidget, QStringLiteral("ab.txt"));
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList({"X"}));
    QCOMPARE(watcher_->count(), 0);
}

// A long list is laid out a few thousand names at a time after the window shows; the last name
// can be reached and clicked like the first.
void SearchWindowTest::longListReachesItsLastName() {
    constexpr int kNames = 10000;
    QByteArray names;
    QByteArray files;
    for (int i = 0; i < kNames; ++i) {
        // The JSON quotes are part of the name, so the same bytes serve as an element of
        // `file_all` and as a key of `file`.
        const QByteArray name = "\"f" + QByteArray::number(i) + ".txt\"";
        names += (i ? ", " : "") + name;
        // The tags go round in threes, so the last name, f9999.txt, gets T0, because 9999 % 3 is
        // 0.
        files += (i ? ", " : "") + name + ": [\"T" + QByteArray::number(i % 3) + "\"]";
    }
    folder_->writeData(R"({"mark_all": ["T0", "T1", "T2"], "file_all": [)" + names +
                       R"(], "mark": {}, "file": {)" + files + "}}");
    auto w = shownWindow();
    // All the items exist at once; what comes in parts is their layout, so the position of the
    // last one has to be waited for.
    QCOMPARE(w->listWidget->count(), kNames);
    QListWidgetItem *last = w->listWidget->item(kNames - 1);
    // Laid out: below the first name by as many rows as there are names before it.
    QTRY_COMPARE(w->listWidget->visualItemRect(last).top() -
                     w->listWidget->visualItemRect(w->listWidget->item(0)).top(),
                 (kNames - 1) * w->listWidget->visualItemRect(w->listWidget->item(0)).height());
    clickEntry(w->listWidget, QStringLiteral("f9999.txt"));
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList({"T0"}));
    // A value above zero shows that the list was scrolled down to the name, not that a row near
    // the top took the click.
    QVERIFY(w->listWidget->verticalScrollBar()->value() > 0);
    QCOMPARE(watcher_->count(), 0);
}

// The document lists A twice, at rows 0 and 2, so the clicks go by row number: clickEntry() would
// always find the first A.
void SearchWindowTest::selection() {
    folder_->writeData(R"({"mark_all": ["A", "B", "A", "C", "D"], "file_all": [], "file": {}})");
    auto w = shownWindow();
    tagMode(*w);
    gui::clickItem(w->listWidget, 0); // A
    gui::clickItem(w->listWidget, 1); // B
    gui::clickItem(w->listWidget, 0); // A again
    gui::clickItem(w->listWidget, 2); // the second A of the list
    gui::clickItem(w->listWidget, 3); // C
    gui::clickItem(w->listWidget, 4); // D
    // Six clicks give four entries: a tag is taken once, whichever of its rows is clicked, and
    // keeps the place of its first click.
    QCOMPARE(gui::itemTexts(w->listWidget_2), QStringList({"A", "B", "C", "D"}));

    // A double-click in the selected list removes the tag, and the others keep their order.
    doubleClickEntry(w->listWidget_2, QStringLiteral("B"));
    QCOMPARE(gui::itemTexts(w->listWidget_2), QStringList({"A", "C", "D"}));
    doubleClickEntry(w->listWidget_2, QStringLiteral("D"));
    QCOMPARE(gui::itemTexts(w->listWidget_2), QStringList({"A", "C"}));
    // A removed tag can be selected again, but it does not get its old place back.
    gui::clickItem(w->listWidget, 1); // B comes back at the end
    QCOMPARE(gui::itemTexts(w->listWidget_2), QStringList({"A", "C", "B"}));
    doubleClickEntry(w->listWidget_2, QStringLiteral("A"));
    QCOMPARE(gui::itemTexts(w->listWidget_2), QStringList({"C", "B"}));
    // The left list is left alone.
    QCOMPARE(gui::itemTexts(w->listWidget), QStringList({"A", "B", "A", "C", "D"}));
    QCOMPARE(watcher_->count(), 0);
}

// `rows` is the whole table after one search. A file is listed when its tags include all the
// selected ones; further tags do not matter.
void SearchWindowTest::tagSearch_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("rows");
    // ab.txt holds B and A, and abc.txt holds A, B and C, so both match; a.txt lacks B. abc.txt is
    // listed although it is unpublished, because the search goes through `file`, not `file_all`.
    QTest::newRow("A and B; A only is not listed")
        << kData << QStringList{"A", "B"} << QStringList{"ab.txt", "abc.txt"};
    QTest::newRow("selection order does not matter")
        << kData << QStringList{"B", "A"} << QStringList{"ab.txt", "abc.txt"};
    // The order is that of the keys in `file`. Sorted by name, a.txt would come before ab.txt.
    QTest::newRow("one tag, in document order")
        << kData << QStringList{"A"} << QStringList{"ab.txt", "a.txt", "abc.txt"};
    // With no tag required, every file meets the condition, even empty.txt, which has no tags.
    QTest::newRow("nothing selected: every key, the empty list and the unpublished included")
        << kData << QStringList()
        << QStringList{"ab.txt", "b c.txt", "empty.txt", "a.txt", "abc.txt"};
    QTest::newRow("a tag no file has") << kData << QStringList{"D"} << QStringList{kNoResult};
    // abc.txt has A and C, but no file has D; two out of three is not enough.
    QTest::newRow("no file has all three of these")
        << kData << QStringList{"A", "C", "D"} << QStringList{kNoResult};
    // The tags "a", "A" and "A " differ only in case or in a trailing space, and each belongs to
    // another file. Ignoring case would add y, and trimming would add z.
    QTest::newRow("exact, case-sensitive comparison")
        << QByteArray(
               R"({"mark_all": ["a", "A", "A "], "file": {"x": ["A"], "y": ["a"], "z": ["A "]}})")
        << QStringList{"A"} << QStringList{"x"};
    // The tag of the first file is the beginning of the selected one, so a comparison by prefix or
    // substring would wrongly list that file.
    QTest::newRow("Chinese tags") << QByteArray(R"({"mark_all": ["\u6807\u7b7e", "\u6807"],
                          "file": {"\u6587\u4ef6 1": ["\u6807"], "\u6587\u4ef6 2": ["\u6807\u7b7e"]}})")
                                  << QStringList{QStringLiteral("标签")}
                                  << QStringList{QStringLiteral("文件 2")};
    QTest::newRow("fresh document") << kFresh << QStringList() << QStringList{kNoResult};
}

// The window is built on kData, and the case's document takes effect with the mode entry, which
// fills the left list that search() then clicks in.
void SearchWindowTest::tagSearch() {
    QFETCH(QByteArray, document);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, rows);
    auto w = shownWindow();
    folder_->writeData(document); // some cases lack the file_all the window needs to open
    tagMode(*w);
    search(*w, selected);
    QCOMPARE(gui::itemTexts(w->listWidget_2), selected);
    QCOMPARE(gui::columnTexts(w->tableWidget), rows);
    QVERIFY(allCentred(w->tableWidget));
    QCOMPARE(headerText(w->tableWidget), QStringLiteral("搜索结果"));
    QCOMPARE(watcher_->count(), 0);
}

// The table goes from five rows to two, then to the message, then back to two, so rows left over
// from a longer result would be noticed.
void SearchWindowTest::searchReplacesTheWholeTable() {
    auto w = shownWindow();
    tagMode(*w);
    search(*w, {});
    QCOMPARE(w->tableWidget->rowCount(), 5);
    // Only "b c.txt" and abc.txt have the tag C.
    search(*w, {"C"});
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList({"b c.txt", "abc.txt"}));
    // C is still selected, so this asks for C and D together, which no file has.
    search(*w, {"D"});
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList{kNoResult});
    // Takes D out again and leaves C. The button is then pressed directly, since search() with
    // {"C"} would click a tag that is already selected.
    doubleClickEntry(w->listWidget_2, QStringLiteral("D"));
    gui::click(w->pushButton_3);
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList({"b c.txt", "abc.txt"}));
}

void SearchWindowTest::clearKeepsBlankRows() {
    auto w = shownWindow();
    tagMode(*w);
    search(*w, {"A"});
    QCOMPARE(w->tableWidget->rowCount(), 3);
    // Clears the selection and the cells, but keeps the three rows, the mode and the left list.
    gui::click(w->pushButton_4);
    QCOMPARE(w->tableWidget->rowCount(), 3);
    QVERIFY(allBlank(w->tableWidget));
    QCOMPARE(w->listWidget_2->count(), 0);
    QCOMPARE(w->label_8, QStringLiteral("1"));
    QCOMPARE(gui::itemTexts(w->listWidget), QStringList({"A", "B", "C", "D"}));
}

void SearchWindowTest::fileNameModeOpensTheStoredPath() {
    auto w = shownWindow();
    doubleClickEntry(w->listWidget, QStringLiteral("b c.txt"));
    // The double-click counts as a click first.
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList({"C", "B"}));
    // A QPointer turns null when its object is destroyed, so the check after the next double-click
    // proves that the old dialog was deleted and not merely hidden.
    QPointer<openfile_window> first = openDialog(*w);
    QVERIFY(first);
    QVERIFY(first->isVisible());
    // Not being modal, the dialog leaves the search window usable, and the next double-click
    // depends on that.
    QVERIFY(!first->isModal());
    QVERIFY(first->isWindow());
    QCOMPARE(first->lineEdit->text(), QDir::toNativeSeparators("/home/u/my docs/b c.txt"));

    doubleClickEntry(w->listWidget, QStringLiteral("ab.txt"));
    QVERIFY(!first); // replaced, and with it closed
    QVERIFY(openDialog(*w));
    QVERIFY(openDialog(*w)->isVisible());
    QCOMPARE(openDialog(*w)->lineEdit->text(), QDir::toNativeSeparators("C:/data/ab.txt"));
    QCOMPARE(watcher_->count(), 0);
}

void SearchWindowTest::tagModeOpensTheStoredPath() {
    auto w = shownWindow();
    tagMode(*w);
    search(*w, {"B"}); // ab.txt, b c.txt, abc.txt
    // Rows count from 0, so this is "b c.txt"; row 2 below is abc.txt, which is unpublished but
    // has a path.
    gui::doubleClickCell(w->tableWidget, 1, 0);
    QPointer<openfile_window> first = openDialog(*w);
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->lineEdit->text(), QDir::toNativeSeparators("/home/u/my docs/b c.txt"));

    gui::doubleClickCell(w->tableWidget, 2, 0);
    QVERIFY(!first);
    QCOMPARE(openDialog(*w)->lineEdit->text(), QDir::toNativeSeparators("/abc.txt"));
    // Closing the search window only hides it; the dialog stays open.
    w->close();
    QVERIFY(openDialog(*w)->isVisible());
    QCOMPARE(watcher_->count(), 0);
}

// On Windows every "/" of the stored path becomes "\\": drive letters, UNC paths and the doubled
// separator of a drive's root included. Elsewhere the path is shown as stored.
void SearchWindowTest::showsThePathInWindowsForm_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("windows");
    QTest::newRow("drive letter") << "C:/data/a b.txt"
                                  << "C:\\data\\a b.txt";
    // Each slash is converted by itself and the path is not tidied up, so the doubled separator
    // stays doubled.
    QTest::newRow("root of a drive") << "C://a.txt"
                                     << "C:\\\\a.txt";
    QTest::newRow("UNC path") << "//server/share/文件/a.txt"
                              << "\\\\server\\share\\文件\\a.txt";
    // Backslashes already stored stay as they are, and only the slash between x and y changes.
    QTest::newRow("separators mixed") << "D:\\x/y\\z.txt"
                                      << "D:\\x\\y\\z.txt";
}

void SearchWindowTest::showsThePathInWindowsForm() {
    QFETCH(QString, stored);
    QFETCH(QString, windows);
    // In JSON a backslash must be written twice, so D:\x/y\z.txt goes into the file as
    // D:\\x/y\\z.txt. None of the paths holds a quote, which would need escaping too.
    const QByteArray json = stored.toUtf8().replace("\\", "\\\\");
    folder_->writePaths("{\"ab.txt\": \"" + json + "\"}");
    auto w = shownWindow();
    doubleClickEntry(w->listWidget, QStringLiteral("ab.txt"));
    QVERIFY(openDialog(*w));
#ifdef Q_OS_WIN
    QCOMPARE(openDialog(*w)->lineEdit->text(), windows);
#else
    QCOMPARE(openDialog(*w)->lineEdit->text(), stored);
#endif
    QCOMPARE(watcher_->count(), 0);
}

void SearchWindowTest::doubleClicksThatOpenNothing() {
    auto w = shownWindow();
    // Puts B and A into the table, so that there is a cell to double-click.
    clickEntry(w->listWidget, QStringLiteral("ab.txt"));
    gui::doubleClickCell(w->tableWidget, 0, 0); // file-name mode: result cells open nothing
    QVERIFY(!w->form);

    tagMode(*w);
    doubleClickEntry(w->listWidget, QStringLiteral("A")); // tag mode: only the click
    QVERIFY(!w->form);
    QCOMPARE(gui::itemTexts(w->listWidget_2), QStringList{"A"});
    // Neither B nor A has a path, so an attempt to open one would have shown the error notice; a
    // count of zero rules that out.
    QCOMPARE(watcher_->count(), 0);
}

// Every failure shows "出错了！" on the search window and leaves the dialog opened before.
void SearchWindowTest::doubleClickFailures_data() {
    QTest::addColumn<QString>("scenario");
    QTest::newRow("file-name mode, name without a path") << "no path";
    QTest::newRow("file-name mode, path.json deleted") << "path.json deleted";
    QTest::newRow("file-name mode, path.json no JSON") << "path.json broken";
    QTest::newRow("file-name mode, path.json an array") << "path.json array";
    QTest::newRow("tag mode, the no-result row") << "no-result row";
    QTest::newRow("tag mode, a blank row after clear") << "blank after clear";
    QTest::newRow("tag mode, a blank row after a mode entry") << "blank after mode entry";
    QTest::newRow("tag mode, a result without a path") << "result without path";
}

// Opens a dialog that works, brings about one failure, then checks for a single notice and for the
// first dialog being untouched.
void SearchWindowTest::doubleClickFailures() {
    QFETCH(QString, scenario);
    auto w = shownWindow();
    doubleClickEntry(w->listWidget, QStringLiteral("ab.txt"));
    QPointer<openfile_window> before = openDialog(*w);
    QVERIFY(before);
    QCOMPARE(watcher_->count(), 0);

    if (scenario == "no path") {
        doubleClickEntry(w->listWidget, QStringLiteral("empty.txt"));
    } else if (scenario.startsWith("path.json")) {
        if (scenario == "path.json deleted")
            QVERIFY(QFile::remove(folder_->filePath("path.json")));
        else
            folder_->writePaths(scenario == "path.json broken" ? "{\"ab.txt\": " : "[\"ab.txt\"]");
        // The same name opened a moment ago. That it fails now shows that path.json is read again
        // at each double-click and not kept from the first.
        doubleClickEntry(w->listWidget, QStringLiteral("ab.txt"));
    } else {
        tagMode(*w);
        if (scenario == "no-result row") {
            // No file has D, so row 0 holds the no-result text, and that text has no path.
            search(*w, {"D"});
        } else if (scenario == "blank after clear") {
            search(*w, {"A"});
            // Leaves three rows without items, so the double-click meets a cell that has no text
            // to look up.
            gui::click(w->pushButton_4);
        } else if (scenario == "blank after mode entry") {
            search(*w, {"A"});
            // Enters tag mode a second time, which blanks the three rows in the same way as the
            // clear button.
            tagMode(*w);
        } else {
            search(*w, {}); // row 2 is empty.txt
        }
        const int row = scenario == "result without path" ? 2 : 0;
        gui::doubleClickCell(w->tableWidget, row, 0);
    }

    QCOMPARE(watcher_->texts(), QStringList{kError});
    QCOMPARE(watcher_->last().title, QStringLiteral("通知"));
    // The notice has a single button, Yes.
    QCOMPARE(watcher_->last().buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    QCOMPARE(watcher_->last().parent, static_cast<QWidget *>(w.get()));
    QVERIFY(before);
    // The window must still hold the very same dialog, not a new one with an equal path.
    QCOMPARE(openDialog(*w), before.data());
    QVERIFY(before->isVisible());
    QCOMPARE(before->lineEdit->text(), QDir::toNativeSeparators("C:/data/ab.txt"));
}

// A tag document that cannot be read, or lacks a member, is reported with its reason; what the
// operation had done before the read stays done, and nothing else changes.
void SearchWindowTest::unreadableTagDocument_data() {
    QTest::addColumn<QString>("operation");
    // A null QByteArray and an empty one mean different things here: QByteArray() deletes
    // data.json, while QByteArray("") leaves a file with no content.
    QTest::addColumn<QByteArray>("document"); // null: data.json deleted
    QTest::addColumn<QString>("reasonPart");
    QTest::newRow("file-name mode, file deleted")
        << "file-name mode" << QByteArray() << "data.json";
    QTest::newRow("file-name mode, no file_all")
        << "file-name mode" << QByteArray(R"({"mark_all": ["A"], "file": {}})") << "file_all";
    QTest::newRow("tag mode, not JSON")
        << "tag mode" << QByteArray("{\"mark_all\": [") << "data.json";
    QTest::newRow("tag mode, no mark_all")
        << "tag mode" << QByteArray(R"({"file_all": [], "file": {}})") << "mark_all";
    // One element that is not a string makes the whole list unreadable; the sound tag A beside it
    // is not shown.
    QTest::newRow("tag mode, a number among the tags")
        << "tag mode" << QByteArray(R"({"mark_all": ["A", 2]})") << "mark_all";
    QTest::newRow("click, file deleted") << "click" << QByteArray() << "data.json";
    QTest::newRow("click, no file")
        << "click" << QByteArray(R"({"mark_all": ["A", "B"]})") << "file";
    QTest::newRow("click, document an array") << "click" << QByteArray("[]") << "";
    QTest::newRow("search, empty file") << "search" << QByteArray("") << "data.json";
    // `mark_all` is present here, but the search reads `file` and has to name that member in its
    // reason.
    QTest::newRow("search, no file") << "search" << QByteArray(R"({"mark_all": []})") << "file";
    // The tags of y are a string instead of a list. The sound entry x would match the selected A,
    // yet the search shows no partial result and its reason names y.
    QTest::newRow("search, a damaged entry")
        << "search" << QByteArray(R"({"file": {"x": ["A"], "y": "A"}})") << QStringLiteral("“y”");
}

void SearchWindowTest::unreadableTagDocument() {
    QFETCH(QString, operation);
    QFETCH(QByteArray, document);
    QFETCH(QString, reasonPart);
    auto w = shownWindow();
    tagMode(*w);
    search(*w, {"A"}); // ab.txt, a.txt, abc.txt
    // Taken before the document is damaged, so that what must survive the failed read can be
    // compared with what stood there.
    const QStringList table = gui::columnTexts(w->tableWidget);
    const QStringList selected = gui::itemTexts(w->listWidget_2);
    const QStringList left = gui::itemTexts(w->listWidget);

    if (document.isNull())
        QVERIFY(QFile::remove(folder_->filePath("data.json")));
    else
        folder_->writeData(document);

    if (operation == "file-name mode")
        gui::click(w->pushButton);
    else if (operation == "tag mode")
        gui::click(w->pushButton_2);
    else if (operation == "click")
        clickEntry(w->listWidget, QStringLiteral("B"));
    else
        gui::click(w->pushButton_3);

    // Checked first, because the lines below look at the last notice and need one to exist.
    QCOMPARE(watcher_->count(), 1);
    const QString prefix = QStringLiteral("无法读取标签数据：");
    QVERIFY2(watcher_->last().text.startsWith(prefix), qPrintable(watcher_->last().text));
    QVERIFY(watcher_->last().text.size() > prefix.size());
    QVERIFY2(watcher_->last().text.contains(reasonPart), qPrintable(watcher_->last().text));
    QCOMPARE(watcher_->last().title, QStringLiteral("通知"));
    QCOMPARE(watcher_->last().parent, static_cast<QWidget *>(w.get()));

    if (operation.endsWith("mode")) {
        // The entry had switched the window over before it read the document.
        const bool tags = operation == "tag mode";
        QCOMPARE(w->label_8, tags ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(w->label_3->text(),
                 tags ? QStringLiteral("标签名筛选模式") : QStringLiteral("文件名筛选模式"));
        QCOMPARE(w->label->text(), tags ? QStringLiteral("全部标签") : QStringLiteral("文件列表"));
        QCOMPARE(w->pushButton_3->isVisible(), tags);
        QCOMPARE(w->listWidget_2->isVisible(), tags);
        // Both lists are emptied before the read, so a failed entry leaves them empty and does not
        // bring back the old ones.
        QCOMPARE(w->listWidget->count(), 0);
        QCOMPARE(w->listWidget_2->count(), 0);
        QCOMPARE(w->tableWidget->rowCount(), table.size());
        QVERIFY(allBlank(w->tableWidget));
    } else {
        QCOMPARE(w->label_8, QStringLiteral("1"));
        QCOMPARE(gui::itemTexts(w->listWidget), left);
        QCOMPARE(gui::columnTexts(w->tableWidget), table);
        // A click selects the tag before it reads the document, so B has joined A although the
        // table could not be updated.
        QCOMPARE(gui::itemTexts(w->listWidget_2),
                 operation == "click" ? selected + QStringList{"B"} : selected);
    }

    // Once the document is sound again, the window works as before.
    folder_->writeData(kData);
    watcher_->clear();
    // Entering the mode again fills the left list and empties the selection. Without it A would
    // still be selected, and the search below would ask for A and C.
    gui::click(w->pushButton_2);
    search(*w, {"C"});
    QCOMPARE(gui::columnTexts(w->tableWidget), QStringList({"b c.txt", "abc.txt"}));
    QCOMPARE(watcher_->count(), 0);
}

void SearchWindowTest::mainWindowOpensTheSearchWindow() {
    select_window main;
    main.show();
    gui::click(main.pushButton_3); // the tag list dialog
    // The main window keeps one dialog at a time in `form`, whatever its type; opening the search
    // window must destroy this one.
    QPointer<QDialog> tagList = main.form.get();
    QVERIFY(tagList);
    gui::click(main.pushButton);
    QVERIFY(!tagList);
    // The cast also tells the search window from any other dialog the main window could hold.
    auto *first = qobject_cast<search_window *>(main.form.get());
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->label_8, QStringLiteral("0"));
    doubleClickEntry(first->listWidget, QStringLiteral("ab.txt"));
    // This dialog belongs to the search window, not to the main window, so it has to go when its
    // owner is replaced.
    QPointer<QDialog> dialog = first->form.get();
    QVERIFY(dialog);

    // A new search window replaces the old one and whatever that had opened.
    QPointer<search_window> old = first;
    gui::click(main.pushButton);
    QVERIFY(!old);
    QVERIFY(!dialog);
    // The pointer `first` is stale by now, so the new window is fetched from `form` again.
    QVERIFY(qobject_cast<search_window *>(main.form.get()));
    QVERIFY(main.form->isVisible());
    QCOMPARE(watcher_->count(), 0);
}

void SearchWindowTest::mainWindowRefusesAnUnreadableDocument_data() {
    QTest::addColumn<QByteArray>("document"); // null: data.json deleted
    QTest::newRow("deleted") << QByteArray();
    QTest::newRow("damaged") << QByteArray("{\"file_all\": [\"a\"");
    // The other three members are sound. The search window opens in file-name mode and so needs
    // `file_all` at once.
    QTest::newRow("no file_all") << QByteArray(R"({"mark_all": ["A"], "mark": {}, "file": {}})");
}

void SearchWindowTest::mainWindowRefusesAnUnreadableDocument() {
    QFETCH(QByteArray, document);
    select_window main;
    main.show();
    // Opens a search window while the document is still sound, so that the refused attempt has
    // something it must not replace.
    gui::click(main.pushButton);
    QPointer<QDialog> before = main.form.get();
    QVERIFY(before);

    if (document.isNull())
        QVERIFY(QFile::remove(folder_->filePath("data.json")));
    else
        folder_->writeData(document);
    gui::click(main.pushButton);

    // The main window shows one fixed text whatever the cause, unlike the search window, which
    // adds the reason to its notice.
    QCOMPARE(watcher_->texts(), QStringList{QStringLiteral("请先自定义标签！")});
    QCOMPARE(watcher_->last().parent, static_cast<QWidget *>(&main));
    QVERIFY(before);
    // The new window must not take the place of the old one until the document has been read.
    QCOMPARE(main.form.get(), before.data());
    QVERIFY(before->isVisible());
}

QTEST_MAIN(SearchWindowTest)
#include "tst_search_window.moc"
