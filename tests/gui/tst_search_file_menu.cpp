// The search window's menu on a file name: its folder opened, its path copied, and the search for
// files that moved, with the folder chooser, the progress dialog, Cancel and the closing notice.
#include "FakeOpener.h"
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "windows/PathOpener.h"
#include "windows/search_window.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

namespace {
// Exercises the search window's file menu against a real folder tree and the path document on
// disk. initTestCase builds the tree once, while init gives each test its own documents, watcher
// and window. The chooser and the progress dialog appear as a result of the menu action, so choose
// and watchProgress queue their answers beforehand, in the order in which the dialogs come up. The
// walk goes on after the menu call returns, and the tests therefore poll for its closing notice or
// for the end of the progress dialog.
const QByteArray kTags =
    R"({"mark_all": ["t"], "file_all": ["a.txt", "b.txt", "c.txt", "d.txt"], "mark": {}, "file": {"a.txt": ["t"], "b.txt": ["t"], "c.txt": ["t"], "d.txt": ["t"]}})";
// Compared as a list, so the order of the menu entries counts as well.
const QStringList kFileActions{"action_reveal", "action_copy_path", "action_relocate"};

// Creates the missing parent folders and an empty file. A failed QVERIFY returns from this
// function only: the test is marked as failed, but the caller carries on.
void touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

class SearchFileMenuTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuInFileNameMode();
    void menuOnTagSearchResultsOnly();
    void revealAndCopy();
    void aNameWithoutPathGetsItsNotice();
    void relocate();
    void cancelWritesNothing();
    void nothingFoundWritesNothing();
    void aWindowDestroyedMidwayStopsTheWalk();
    void anUnreadablePathDocumentIsReported();

private:
    // Row 0 of the left list is a.txt, the file whose path the reveal and copy tests replace.
    QStringList fileMenu(const QString &choose = QString()) {
        return gui::contextMenu(window->listWidget, gui::itemCentre(window->listWidget, 0), choose);
    }
    // Answers the folder chooser with `folder`, after noting its title and parent.
    void choose(const QString &folder);
    // Notes the progress dialog when it shows; cancels it when `cancel`, else leaves it up.
    void watchProgress(bool cancel);
    void paths(const QByteArray &json) { folder->writePaths(json); }

    // Shared by all tests and only read after initTestCase, because building it anew for each one
    // would be slow.
    QTemporaryDir tree; // a tree large enough for its walk to be seen
    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<ModalWatcher> boxes;
    std::unique_ptr<search_window> window;
    QString chooserTitle, progressText, progressCancel;
    QWidget *chooserParent = nullptr;
    bool progressModal = false;
};

void SearchFileMenuTest::initTestCase() {
    // Spreads the files over 30 folders of 1000 each; number 31, for instance, becomes
    // bulk1/f31.dat.
    for (int i = 0; i < 30000; ++i)
        touch(tree.path() + QStringLiteral("/bulk%1/f%2.dat").arg(i % 30).arg(i));
    // One a.txt, two b.txt and no c.txt give the search its three outcomes: found, ambiguous and
    // not found.
    touch(tree.path() + "/deep/er/a.txt");
    touch(tree.path() + "/one/b.txt");
    touch(tree.path() + "/two/b.txt");
    touch(tree.path() + "/d.txt");
}

void SearchFileMenuTest::init() {
    folder = std::make_unique<TempProgramFolder>();
    folder->writeData(kTags);
    // The first three paths lead nowhere, while d.txt is recorded where it really is and so does
    // not count as moved.
    paths(("{\"a.txt\": \"/gone/a.txt\", \"b.txt\": \"/gone/b.txt\", \"c.txt\": \"/gone/c.txt\", "
           "\"d.txt\": \"" +
           tree.path() + "/d.txt\"}")
              .toUtf8());
    boxes = std::make_unique<ModalWatcher>();
    window = std::make_unique<search_window>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    chooserTitle.clear();
    // Emptying this also makes watchProgress take its notes again, since it does so only while the
    // text is empty.
    progressText.clear();
    chooserParent = nullptr;
}

void SearchFileMenuTest::cleanup() {
    // Message boxes are not counted here, because several tests expect one and check it
    // themselves.
    QCOMPARE(boxes->unhandledDialogs(), 0);
    window.reset();
    boxes.reset();
    folder.reset();
}

void SearchFileMenuTest::choose(const QString &chosen) {
    boxes->handleNextDialog([this, chosen](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        // Some other dialog came up instead; closing it lets the test go on to fail at its checks
        // rather than hang in a modal loop.
        if (!chooser) {
            modal->close();
            return;
        }
        chooserTitle = chooser->windowTitle();
        chooserParent = chooser->parentWidget();
        QVERIFY(chooser->testOption(QFileDialog::ShowDirsOnly));
        // A null string stands for a user who closes the chooser without picking a folder.
        if (chosen.isNull()) {
            chooser->reject();
        } else {
            chooser->setDirectory(chosen);
            // accept is protected in QFileDialog but public in QDialog, hence the cast; being
            // virtual, it still runs QFileDialog's own version.
            static_cast<QDialog *>(chooser)->accept(); // QFileDialog hides it
        }
    });
}

void SearchFileMenuTest::watchProgress(bool cancel) {
    boxes->handleNextDialog([this, cancel](QWidget *modal) {
        auto *progress = qobject_cast<QProgressDialog *>(modal);
        if (!progress) {
            modal->close();
            return;
        }
        // The handler may meet the same dialog many times, so the notes are taken at the first
        // meeting only.
        if (progressText.isEmpty()) {
            progressText = progress->labelText();
            progressModal = progress->windowModality() == Qt::WindowModal &&
                            progress->parentWidget() == window.get();
            if (auto *button = progress->findChild<QPushButton *>())
                progressCancel = button->text();
        }
        if (cancel) {
            if (auto *button = progress->findChild<QPushButton *>())
                button->click(); // as the user does
        } else
            watchProgress(false); // left up until the walk ends
    });
}

void SearchFileMenuTest::menuInFileNameMode() {
    QCOMPARE(window->action_reveal->text(), QStringLiteral("打开所在文件夹"));
    QCOMPARE(window->action_copy_path->text(), QStringLiteral("复制路径"));
    QCOMPARE(window->action_relocate->text(), QStringLiteral("查找已移动的文件…"));
    // Below the last entry there is no name, and none is current yet.
    const QPoint below(5, window->listWidget->viewport()->height() - 3);
    QCOMPARE(gui::contextMenu(window->listWidget, below), QStringList{});
    QCOMPARE(fileMenu(), kFileActions);
}

void SearchFileMenuTest::menuOnTagSearchResultsOnly() {
    gui::click(window->pushButton_2);
    QTableWidget *table = window->tableWidget;
    // With no tag selected, the search lists every file.
    gui::click(window->pushButton_3); // every file
    QCOMPARE(gui::columnTexts(table), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
    QCOMPARE(gui::contextMenu(table, gui::cellCentre(table, 1, 0)), kFileActions);
    // The no-result row is no file.
    folder->writeData(R"({"mark_all": ["t"], "file_all": [], "mark": {}, "file": {"a.txt": []}})");
    gui::clickItem(window->listWidget, 0);
    // The rewritten document leaves a.txt without tags, so asking for t matches nothing. The
    // window was not rebuilt, so the search has to take in the new data.
    gui::click(window->pushButton_3);
    QCOMPARE(gui::columnTexts(table), QStringList{QStringLiteral("未搜索到满足要求的文件！")});
    QCOMPARE(gui::contextMenu(table, gui::cellCentre(table, 0, 0)), QStringList{});
    // Nor are the blank rows a clear leaves.
    gui::click(window->pushButton_4);
    QCOMPARE(gui::contextMenu(table, gui::cellCentre(table, 0, 0)), QStringList{});
    // In file-name mode the table shows a file's tags: no menu there either.
    gui::click(window->pushButton);
    QCOMPARE(gui::contextMenu(table, gui::cellCentre(table, 0, 0)), QStringList{});
}

void SearchFileMenuTest::revealAndCopy() {
    FakeOpener opener;
    // Replaced after the window was built: the action must look the path up when it is triggered.
    paths(R"({"a.txt": "/some where/文件夹/a.txt"})");
    fileMenu(QStringLiteral("action_reveal"));
    QVERIFY(opener.waitForCalls(1));
    // The opener gets the folder, which is the path without its file name, in the form PathOpener
    // gives to an argument.
    QCOMPARE(opener.calls(), QList<QStringList>{QStringList{PathOpener::argumentFor(
                                 QDir::toNativeSeparators(QStringLiteral("/some where/文件夹")))}});
    fileMenu(QStringLiteral("action_copy_path"));
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QDir::toNativeSeparators(QStringLiteral("/some where/文件夹/a.txt")));
    QCOMPARE(boxes->count(), 0);
}

void SearchFileMenuTest::aNameWithoutPathGetsItsNotice() {
    paths(R"({"other": "/x"})");
    // A known text, to show that a failed copy leaves the clipboard as it was.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    fileMenu(QStringLiteral("action_copy_path"));
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("出错了！")});
    QCOMPARE(boxes->last().title, QStringLiteral("通知"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    fileMenu(QStringLiteral("action_reveal"));
    // The count runs on from the copy above, so this is the second notice.
    QCOMPARE(boxes->count(), 2);
    boxes->clear();
}

void SearchFileMenuTest::relocate() {
    choose(tree.path());
    watchProgress(false);
    fileMenu(QStringLiteral("action_relocate"));
    QCOMPARE(chooserTitle, QStringLiteral("选择要查找的文件夹"));
    QCOMPARE(chooserParent, window.get());
    // The chooser is done by now but the walk is not, hence the polling with a generous limit.
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 20000);
    QCOMPARE(progressText, QStringLiteral("正在查找…"));
    QCOMPARE(progressCancel, QStringLiteral("取消"));
    QVERIFY(progressModal);
    QCOMPARE(boxes->last().title, QStringLiteral("通知"));
    QCOMPARE(boxes->last().buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    // One moved is a.txt, found once; one ambiguous is b.txt, found in both one and two; one
    // missing is c.txt. d.txt is in none of the counts.
    QCOMPARE(
        boxes->last().text,
        QStringLiteral("已重新定位 1 个文件；1 个文件找到多个同名文件，未修改；1 个文件未找到。"));
    // Compared byte for byte: only the path of a.txt changes, while the order of the keys and the
    // spacing stay.
    QCOMPARE(folder->paths(),
             ("{\"a.txt\": \"" + tree.path() + "/deep/er/a.txt\", \"b.txt\": \"/gone/b.txt\", " +
              "\"c.txt\": \"/gone/c.txt\", \"d.txt\": \"" + tree.path() + "/d.txt\"}")
                 .toUtf8());
    QCOMPARE(folder->data(), kTags);
    QVERIFY(!window->findChild<QProgressDialog *>());
    boxes->clear();
}

void SearchFileMenuTest::cancelWritesNothing() {
    const QByteArray before = folder->paths();
    choose(tree.path());
    watchProgress(true);
    fileMenu(QStringLiteral("action_relocate"));
    QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<QProgressDialog *>(), 20000);
    // Shows that the progress dialog did come up; had it never appeared, the wait above would have
    // passed at once.
    QCOMPARE(progressText, QStringLiteral("正在查找…"));
    // Gives a late notice or write time to happen before both are ruled out.
    QTest::qWait(50);
    QCOMPARE(boxes->texts(), QStringList{});
    QCOMPARE(folder->paths(), before);
    // A chooser closed without a folder starts nothing.
    choose(QString());
    fileMenu(QStringLiteral("action_relocate"));
    QCOMPARE(chooserTitle, QStringLiteral("选择要查找的文件夹"));
    QVERIFY(!window->findChild<QProgressDialog *>());
    QCOMPARE(boxes->count(), 0);
}

void SearchFileMenuTest::nothingFoundWritesNothing() {
    QTemporaryDir empty;
    touch(empty.path() + "/unrelated.txt");
    const QString file = folder->filePath("path.json");
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000);
    {
        // ReadWrite keeps the contents, where WriteOnly alone would truncate them. setFileTime
        // needs an open file, and the block closes it before the search starts.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QByteArray before = folder->paths();
    choose(empty.path());
    watchProgress(false);
    fileMenu(QStringLiteral("action_relocate"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 20000);
    // The three files recorded under /gone are not found. d.txt is not in the chosen folder
    // either, but its recorded path still holds, so it is not counted.
    QCOMPARE(
        boxes->last().text,
        QStringLiteral("已重新定位 0 个文件；0 个文件找到多个同名文件，未修改；3 个文件未找到。"));
    QCOMPARE(folder->paths(), before);
    QCOMPARE(QFileInfo(file).lastModified(), old); // not even rewritten as it was
    boxes->clear();
}

void SearchFileMenuTest::aWindowDestroyedMidwayStopsTheWalk() {
    const QByteArray before = folder->paths();
    choose(tree.path());
    bool destroyed = false;
    // The handler writes to a local variable, so the test must not end before it has run; the wait
    // on destroyed sees to that.
    boxes->handleNextDialog([this, &destroyed](QWidget *modal) {
        if (!qobject_cast<QProgressDialog *>(modal)) {
            modal->close();
            return;
        }
        // As when the main window opens another window in the search window's place.
        window.reset();
        destroyed = true;
    });
    fileMenu(QStringLiteral("action_relocate"));
    QTRY_VERIFY_WITH_TIMEOUT(destroyed, 20000);
    // Time in which a walk that outlived its window would show its notice or write its result.
    QTest::qWait(100);
    QCOMPARE(boxes->count(), 0);
    QCOMPARE(folder->paths(), before);
}

void SearchFileMenuTest::anUnreadablePathDocumentIsReported() {
    paths(R"({"a.txt": )");
    // No watchProgress is queued, because the broken document has to be reported without a
    // progress dialog.
    choose(tree.path());
    fileMenu(QStringLiteral("action_relocate"));
    QTRY_COMPARE(boxes->count(), 1);
    // Only the fixed beginning is compared; the text after the colon is left open.
    QVERIFY2(boxes->last().text.startsWith(QStringLiteral("查找失败，路径没有改动：")),
             qPrintable(boxes->last().text));
    // The damaged document stays byte for byte as it was and is not replaced by an empty one.
    QCOMPARE(folder->paths(), QByteArray(R"({"a.txt": )"));
    QVERIFY(!window->findChild<QProgressDialog *>());
    boxes->clear();
}

QTEST_MAIN(SearchFileMenuTest)
#include "tst_search_file_menu.moc"
