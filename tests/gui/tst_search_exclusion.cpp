// Excluding tags in the search window's tag mode: the left list's context menu, the excluded
// entries of the selected list, and the search that leaves out every file carrying one of them.
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "windows/search_window.h"

#include <QAction>
#include <QtTest>

namespace {
// Drives the search window in tag mode and checks the selected list and the result table after
// each choice. init writes this tag document before the window is built and then clicks over to
// tag mode; menuOn picks an entry of the left list's context menu, and search runs the query and
// reads back the table. The expected results follow from the "file" sets: inv1 has both 发票 and 已付,
// inv2 and paid have one each, none has no tag, and 旧 is on no file.
const QByteArray kStored =
    R"({"mark_all": ["发票", "已付", "旧"], "file_all": ["inv1", "inv2"], "mark": {}, "file": {"inv1": ["发票", "已付"], "inv2": ["发票"], "paid": ["已付"], "none": []}})";
// The minus sign U+2212, not the ASCII hyphen, so a comparison with "-" would fail.
const QString kMinus = QString(QChar(0x2212));
} // namespace

class SearchExclusionTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void excludeAndIncludeFromTheMenu();
    void onlyExclusionsAndTheNoResultRow();
    void doubleClickRemovesAnExcludedEntry();
    void noTagMenuInFileNameMode();

private:
    // Opens the context menu over a row of the left list and returns the names of the actions it
    // showed. An empty choose only looks; otherwise the named action is triggered.
    QStringList menuOn(int row, const QString &choose = QString()) {
        return gui::contextMenu(window->listWidget, gui::itemCentre(window->listWidget, row),
                                choose);
    }
    QStringList search() {
        gui::click(window->pushButton_3);
        return gui::columnTexts(window->tableWidget);
    }

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<ModalWatcher> boxes;
    std::unique_ptr<search_window> window;
};

void SearchExclusionTest::init() {
    folder = std::make_unique<TempProgramFolder>();
    folder->writeData(kStored);
    folder->writePaths("{}");
    boxes = std::make_unique<ModalWatcher>();
    window = std::make_unique<search_window>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    gui::click(window->pushButton_2);
}

void SearchExclusionTest::cleanup() {
    // No test here expects a message box, not even for an empty result, so a stray one fails the
    // test that caused it.
    QCOMPARE(boxes->count(), 0);
    QCOMPARE(boxes->unhandledDialogs(), 0);
    window.reset();
    boxes.reset();
    folder.reset();
}

void SearchExclusionTest::excludeAndIncludeFromTheMenu() {
    QCOMPARE(window->action_exclude->text(), QStringLiteral("排除此标签"));
    QCOMPARE(window->action_include->text(), QStringLiteral("选择此标签"));
    QCOMPARE(menuOn(1, QStringLiteral("action_exclude")),
             (QStringList{"action_exclude", "action_include"}));
    QCOMPARE(gui::itemTexts(window->listWidget_2), QStringList{kMinus + "已付"});
    const QListWidgetItem *excluded = window->listWidget_2->item(0);
    // Compared as a QVariant, so the role must really hold true. The plain tag sits in
    // Qt::UserRole, and the minus is part of the shown text only.
    QCOMPARE(excluded->data(Qt::UserRole + 1), QVariant(true));
    QCOMPARE(excluded->data(Qt::UserRole).toString(), QStringLiteral("已付"));
    QVERIFY(excluded->font().strikeOut());
    QVERIFY(!excluded->data(Qt::ForegroundRole).isValid()); // the skin's own colour

    gui::clickItem(window->listWidget, 0); // 发票, selected as ever
    QCOMPARE(gui::itemTexts(window->listWidget_2), (QStringList{kMinus + "已付", "发票"}));
    QCOMPARE(window->listWidget_2->item(1)->data(Qt::UserRole + 1).toBool(), false);
    QVERIFY(!window->listWidget_2->item(1)->font().strikeOut());
    // Wanted 发票, excluded 已付: inv1 carries both and drops out, which leaves inv2.
    QCOMPARE(search(), QStringList{"inv2"});

    // Choosing one way replaces the other, in its place.
    menuOn(1, QStringLiteral("action_include"));
    QCOMPARE(gui::itemTexts(window->listWidget_2), (QStringList{"已付", "发票"}));
    // With both tags wanted, only inv1 carries the two.
    QCOMPARE(search(), QStringList{"inv1"});
    menuOn(0, QStringLiteral("action_exclude"));
    QCOMPARE(gui::itemTexts(window->listWidget_2), (QStringList{"已付", kMinus + "发票"}));
    // Now 已付 is wanted and 发票 excluded: inv1 drops out again and paid is left.
    QCOMPARE(search(), QStringList{"paid"});
    // Excluding it once more changes nothing.
    menuOn(0, QStringLiteral("action_exclude"));
    QCOMPARE(gui::itemTexts(window->listWidget_2), (QStringList{"已付", kMinus + "发票"}));
}

void SearchExclusionTest::onlyExclusionsAndTheNoResultRow() {
    menuOn(0, QStringLiteral("action_exclude"));
    // An exclusion alone starts from every file under "file"; paid and none turn up although
    // "file_all" does not list them.
    QCOMPARE(search(), (QStringList{"paid", "none"}));
    menuOn(1, QStringLiteral("action_exclude"));
    QCOMPARE(search(), QStringList{"none"});
    gui::clickItem(window->listWidget, 2); // 旧: no file carries it
    // The message is a row of the table, not a box, so cleanup still counts no notices.
    QCOMPARE(search(), QStringList{QStringLiteral("未搜索到满足要求的文件！")});
    gui::click(window->pushButton_4);
    QCOMPARE(window->listWidget_2->count(), 0);
    // Clearing leaves one blank row behind rather than an empty table.
    QCOMPARE(gui::columnTexts(window->tableWidget), QStringList{""});
}

void SearchExclusionTest::doubleClickRemovesAnExcludedEntry() {
    gui::clickItem(window->listWidget, 0);
    menuOn(1, QStringLiteral("action_exclude"));
    gui::clickItem(window->listWidget, 2);
    QCOMPARE(gui::itemTexts(window->listWidget_2), (QStringList{"发票", kMinus + "已付", "旧"}));
    // Row 1 is the excluded entry; the entries around it keep their order.
    gui::doubleClickItem(window->listWidget_2, 1);
    QCOMPARE(gui::itemTexts(window->listWidget_2), (QStringList{"发票", "旧"}));
    QCOMPARE(search(), QStringList{QStringLiteral("未搜索到满足要求的文件！")});
}

void SearchExclusionTest::noTagMenuInFileNameMode() {
    gui::click(window->pushButton);
    const QStringList shown = menuOn(0);
    QVERIFY(!shown.contains(QStringLiteral("action_exclude")));
    QVERIFY(!shown.contains(QStringLiteral("action_include")));
    window->listWidget->setCurrentRow(0);
    // Triggering the action bypasses the menu, so hiding the entry is not enough: its handler has
    // to heed the mode too. A row is made current first, so that there is a name it could have
    // taken.
    window->action_exclude->trigger(); // as a shortcut might: nothing in file-name mode
    QCOMPARE(window->listWidget_2->count(), 0);
}

QTEST_MAIN(SearchExclusionTest)
#include "tst_search_exclusion.moc"
