// The main window: its form as the user sees it, and its child window slot.
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "windows/add_window.h"
#include "windows/select_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QtTest>

// Checks the main window in two ways: as a freshly built form, and as the owner of one child
// dialog at a time. The form tests build a select_window without showing it or writing any data,
// and read its widgets directly. The last two tests write tag data first, open the tag dialog with
// a real click, and then look at form to see whether a second click replaced the dialog or kept
// it. In both, the folder is declared before the window and so outlives it.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void windowSettings();
    void widgets_data();
    void widgets();
    void buttonsStandTopDownButFocusFollowsCreation();
    void skinMenu();
    void anOpenerReplacesTheWindowBefore();
    void unreadableTagsKeepTheWindowBefore();
};

void MainWindowTest::windowSettings() {
    select_window window;
    QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
    // Read before the window is shown, so this is the size the form sets and not one a window
    // manager chose.
    QCOMPARE(window.size(), QSize(455, 381));
    QCOMPARE(window.windowTitle(), QStringLiteral("Quorvel Beta"));
    QVERIFY(window.parentWidget() == nullptr);
    QVERIFY(!window.form);
    QVERIFY(window.statusbar->currentMessage().isEmpty());
    QCOMPARE(window.centralWidget(), window.centralwidget);
}

// Widgets are looked up by object name. A minimum of 0 by 0 means none was set, and the empty text
// of the frame stands for a widget that shows none.
void MainWindowTest::widgets_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("minimum");
    QTest::newRow("group box") << "groupBox"
                               << "QGroupBox"
                               << "功能" << QSize(0, 0);
    QTest::newRow("query") << "pushButton"
                           << "QPushButton"
                           << "查询" << QSize(30, 30);
    QTest::newRow("custom tags") << "pushButton_3"
                                 << "QPushButton"
                                 << "自定义标签" << QSize(0, 30);
    QTest::newRow("edit file tags") << "pushButton_2"
                                    << "QPushButton"
                                    << "编辑文件标签" << QSize(0, 30);
    QTest::newRow("footer") << "label"
                            << "QLabel"
                            << "仅供学习交流使用，转载请注明出处，禁止用于商业用途" << QSize(0, 0);
    QTest::newRow("footer frame") << "frame"
                                  << "QFrame"
                                  << "" << QSize(0, 0);
    QTest::newRow("menu") << "menu"
                          << "QMenu"
                          << "皮肤" << QSize(0, 0);
}

void MainWindowTest::widgets() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QSize, minimum);
    select_window window;
    QWidget *widget = window.findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // Compares the exact class name, so a subclass would fail here although the casts below would
    // accept it.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QString shown;
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        shown = button->text();
    else if (auto *label = qobject_cast<QLabel *>(widget))
        shown = label->text();
    else if (auto *box = qobject_cast<QGroupBox *>(widget))
        shown = box->title();
    else if (auto *menu = qobject_cast<QMenu *>(widget))
        shown = menu->title();
    // A plain QFrame matches none of the casts and leaves shown null, which Qt compares as equal
    // to the empty text expected for it.
    QCOMPARE(shown, text);
    QCOMPARE(widget->minimumSize(), minimum);
}

// On screen the order is pushButton, pushButton_2, pushButton_3, but Tab goes from the first to
// the third and then back up to the second. Creating the buttons in another order, or setting a
// tab order, would break the second half.
void MainWindowTest::buttonsStandTopDownButFocusFollowsCreation() {
    select_window window;
    auto *grid = qobject_cast<QGridLayout *>(window.groupBox->layout());
    QVERIFY(grid);
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), window.pushButton);
    QCOMPARE(grid->itemAtPosition(1, 0)->widget(), window.pushButton_2);
    QCOMPARE(grid->itemAtPosition(2, 0)->widget(), window.pushButton_3);
    QCOMPARE(window.pushButton->nextInFocusChain(), window.pushButton_3);
    QCOMPARE(window.pushButton_3->nextInFocusChain(), window.pushButton_2);
    QCOMPARE(window.frame->maximumHeight(), 40);
    QCOMPARE(window.frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(window.frame->frameShadow(), QFrame::Raised);
    QCOMPARE(window.verticalLayout->itemAt(0)->alignment(), Qt::AlignHCenter);
}

void MainWindowTest::skinMenu() {
    select_window window;
    QCOMPARE(window.menubar->actions().size(), 1);
    QCOMPARE(window.menubar->actions().first(), window.menu->menuAction());
    const QList<QAction *> entries = window.menu->actions();
    QCOMPARE(entries.size(), 4);
    // The separator takes index 0, so the three skins start at 1 and the loop reads i + 1: for i =
    // 0, entries[1] must be White.
    QVERIFY(entries[0]->isSeparator());
    QCOMPARE(entries[1], window.action1);
    QCOMPARE(entries[2], window.action2);
    QCOMPARE(entries[3], window.action3);
    const QStringList texts{"White", "Dark", "GrayDark"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(entries[i + 1]->text(), texts[i]);
        QVERIFY(!entries[i + 1]->isCheckable());
        QVERIFY(entries[i + 1]->shortcut().isEmpty());
        QVERIFY(entries[i + 1]->icon().isNull());
    }
}

void MainWindowTest::anOpenerReplacesTheWindowBefore() {
    TempProgramFolder folder;
    folder.writeData(R"({"mark_all": ["a"], "file_all": [], "mark": {}, "file": {}})");
    select_window window;
    window.show();
    gui::click(window.pushButton_3);
    // A QPointer turns null when its object is destroyed, so it can show later that the first
    // dialog is really gone, where a raw pointer would just dangle.
    QPointer<QDialog> first = window.form.get();
    QVERIFY(first && first->isVisible());
    // Unsaved edits in the first dialog are dropped without a question.
    static_cast<add_window *>(first.data())->lineEdit->setText("b");
    gui::click(static_cast<add_window *>(first.data())->pushButton);
    gui::click(window.pushButton_3);
    QVERIFY(first.isNull());
    auto *second = qobject_cast<add_window *>(window.form.get());
    QVERIFY(second && second->isVisible());
    // One row, the stored tag a. The b typed into the first dialog was never written to the
    // folder, so it must not turn up here.
    QCOMPARE(second->tableWidget->rowCount(), 1);
    QCOMPARE(second->tableWidget->item(0, 0)->text(), QStringLiteral("a"));
}

// A click that cannot read the tags must report it and leave everything as it was: the same
// dialog, still visible, and the data file unchanged.
void MainWindowTest::unreadableTagsKeepTheWindowBefore() {
    TempProgramFolder folder;
    folder.writeData(R"({"mark_all": [], "file_all": [], "mark": {}, "file": {}})");
    select_window window;
    window.show();
    gui::click(window.pushButton_3);
    QPointer<QDialog> before = window.form.get();
    QVERIFY(before);

    // Valid JSON of the wrong shape: mark_all is a number where a list belongs, so parsing
    // succeeds and the failure comes from the content.
    const QByteArray broken(R"({"mark_all": 7})");
    folder.writeData(broken);
    // Created after the first click, so the count of 1 belongs to the failed one alone.
    ModalWatcher boxes;
    gui::click(window.pushButton_3);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("通知"));
    // Only the start is fixed, as details follow the colon; a failure prints the whole text.
    QVERIFY2(boxes.last().text.startsWith(QStringLiteral("无法读取标签数据：")),
             qPrintable(boxes.last().text));
    QCOMPARE(boxes.last().parent, &window);
    // Comparing the pointers shows that the dialog was kept, not closed and opened again with the
    // same look.
    QCOMPARE(window.form.get(), before.data());
    QVERIFY(before->isVisible());
    QCOMPARE(folder.data(), broken);
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
