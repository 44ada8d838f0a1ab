// The open-path dialog: what "打开" hands to the desktop opener, and when it refuses.
#include "FakeOpener.h"
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "windows/openfile_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Clicks the open-path dialog's real buttons while a FakeOpener records what would reach the
// desktop and a ModalWatcher records the message boxes. init lays out a fresh temporary folder and
// watcher, a test that clicks creates its opener first, and shownDialog supplies a filled and
// exposed dialog. The tests then check both sides of a click: the argument lists the opener logged
// and the notices the watcher saw. A started opener writes its log some time after the click, so
// its calls are awaited rather than read at once.
const QString kFailed = QStringLiteral("打开失败！请检查路径！");

} // namespace

// Qt Test runs init and cleanup around each test function, and around each row of a data-driven
// one, so no row sees another's files or notices.
class OpenFileWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout();
    void handsTheFieldOverUnchanged_data();
    void handsTheFieldOverUnchanged();
    void handsOverWhatTheUserTyped();
    void aLeadingDashIsNoOption_data();
    void aLeadingDashIsNoOption();
    void pressingTwiceOpensTwice();
    void refusesBeforeTheHandOver_data();
    void refusesBeforeTheHandOver();
    void reportsAFailedStart();
    void reportsAnOpenerThatFailed_data();
    void reportsAnOpenerThatFailed();
    void anOpenerEndingAfterItsDialogIsNotReported();
    void cancelOnlyHides();

private:
    std::unique_ptr<openfile_window> shownDialog(const QString &path);
    // Waits long enough for a started opener to have written its log.
    static void settle() { QTest::qWait(300); }

    std::unique_ptr<QTemporaryDir> files_;
    std::unique_ptr<ModalWatcher> watcher_;
};

void OpenFileWindowTest::init() {
    files_ = std::make_unique<QTemporaryDir>();
    QVERIFY(files_->isValid());
    // The names are UTF-8 bytes, hence fromUtf8. Each file stays empty and is closed when f goes
    // out of scope.
    for (const char *name : {"my file.txt", "plain.txt", "文件 一.doc"}) {
        QFile f(files_->filePath(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Two of the test paths pass through this folder with "..", which Unix resolves only while the
    // folder exists.
    QVERIFY(QDir(files_->path()).mkdir(QStringLiteral("sub folder")));
    watcher_ = std::make_unique<ModalWatcher>();
}

void OpenFileWindowTest::cleanup() {
    watcher_.reset();
    files_.reset();
}

namespace {
// What the opener is given for the field's text: Explorer takes only "\\" as a separator.
QString handedFor(const QString &path) {
#ifdef Q_OS_WIN
    // Only the separator characters change: C:/a//b becomes C:\a\\b, so doubled separators and dot
    // segments stay.
    return QDir::toNativeSeparators(path);
#else
    return path;
#endif
}
} // namespace

// The caller owns the dialog. A window that is never exposed ends the run with qFatal, because
// QVERIFY returns without a value and cannot stand in a function that returns one.
std::unique_ptr<openfile_window> OpenFileWindowTest::shownDialog(const QString &path) {
    auto d = std::make_unique<openfile_window>();
    d->lineEdit->setText(path);
    d->show();
    if (!QTest::qWaitForWindowExposed(d.get()))
        qFatal("the open-path dialog was never shown");
    return d;
}

void OpenFileWindowTest::layout() {
    openfile_window d;
    QCOMPARE(d.objectName(), QStringLiteral("Dialog"));
    QCOMPARE(d.windowTitle(), QStringLiteral("打开文件"));
    QCOMPARE(d.label->text(),
             QStringLiteral("根据标记文件时的数据，正尝试打开以下路径，确定请点打开，有误请修改"));
    QCOMPARE(d.pushButton->text(), QStringLiteral("打开"));
    QCOMPARE(d.pushButton_2->text(), QStringLiteral("取消"));
    QCOMPARE(d.lineEdit->text(), QString());
    QVERIFY(!d.isModal());
}

// The field's text is the one argument, whatever it holds (with Windows' separator there).
void OpenFileWindowTest::handsTheFieldOverUnchanged_data() {
    QTest::addColumn<QString>("relative"); // to the temporary folder
    QTest::newRow("spaces stay in one argument") << "my file.txt";
    QTest::newRow("Chinese and a space") << QStringLiteral("文件 一.doc");
    QTest::newRow("a folder") << "sub folder";
    QTest::newRow("doubled separator kept") << "/plain.txt";
    QTest::newRow("dot segment kept") << "sub folder/../plain.txt";
}

void OpenFileWindowTest::handsTheFieldOverUnchanged() {
    QFETCH(QString, relative);
    FakeOpener opener;
    // Joined by hand: QDir::filePath returns an absolute name as it is, so "/plain.txt" would lose
    // the temporary folder, while here it yields a path with "//" in it.
    const QString path = files_->path() + QLatin1Char('/') + relative;
    auto d = shownDialog(path);
    gui::click(d->pushButton);
    QVERIFY(opener.waitForCalls(1));
    // The outer list has one entry per call and the inner one an entry per argument, so a path
    // split at its space would show up as two arguments.
    QCOMPARE(opener.calls(), QList<QStringList>{QStringList{handedFor(path)}});
    QCOMPARE(watcher_->count(), 0);
    QVERIFY(d->isVisible());
    QCOMPARE(d->lineEdit->text(), path);
}

void OpenFileWindowTest::handsOverWhatTheUserTyped() {
    FakeOpener opener;
    // Starts from a file that does not exist, so a hand-over can only come from the text typed
    // below.
    auto d = shownDialog(files_->filePath(QStringLiteral("gone.txt")));
    d->lineEdit->setFocus();
    d->lineEdit->selectAll();
    QTest::keyClick(d->lineEdit, Qt::Key_Delete);
    // Names an existing file by way of a doubled separator and a "..", both of which have to reach
    // the opener as typed.
    const QString typed = files_->path() + QStringLiteral("//sub folder/../文件 一.doc");
    gui::typeText(d->lineEdit, typed);
    QCOMPARE(d->lineEdit->text(), typed);
    gui::click(d->pushButton);
    QVERIFY(opener.waitForCalls(1));
    QCOMPARE(opener.calls(), QList<QStringList>{QStringList{handedFor(typed)}});
    QCOMPARE(watcher_->count(), 0);
}

// A path that begins with "-" would be read as an option of the desktop opener; "./" in front
// names the same file and is no option. Explorer has no such options.
void OpenFileWindowTest::aLeadingDashIsNoOption_data() {
    QTest::addColumn<QString>("field"); // relative to the temporary folder, the current one
    QTest::addColumn<QString>("handed");
#ifdef Q_OS_WIN
    QTest::newRow("named like an option") << "-plain.txt"
                                          << "-plain.txt";
#else
    QTest::newRow("named like an option") << "-plain.txt"
                                          << "./-plain.txt";
    QTest::newRow("named like a long option") << "--help"
                                              << "./--help";
#endif
    QTest::newRow("a dash inside the name") << "a-b.txt"
                                            << "a-b.txt";
}

void OpenFileWindowTest::aLeadingDashIsNoOption() {
    QFETCH(QString, field);
    QFETCH(QString, handed);
    // init does not create the files named in these rows, so each row makes its own.
    QFile file(files_->filePath(field));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Goes back to the old current folder even when a failed check returns early; otherwise the
    // process would still be standing in the temporary folder when cleanup removes it.
    struct CurrentFolder {
        QString before = QDir::currentPath();
        ~CurrentFolder() { QDir::setCurrent(before); }
    } restore;
    // The field holds a bare name such as "--help", which resolves to the new file only from here.
    QVERIFY(QDir::setCurrent(files_->path()));
    FakeOpener opener;
    auto d = shownDialog(field);
    gui::click(d->pushButton);
    QVERIFY(opener.waitForCalls(1));
    QCOMPARE(opener.calls(), QList<QStringList>{QStringList{handed}});
    QCOMPARE(watcher_->count(), 0);
}

void OpenFileWindowTest::pressingTwiceOpensTwice() {
    FakeOpener opener;
    const QString path = files_->filePath(QStringLiteral("my file.txt"));
    auto d = shownDialog(path);
    gui::click(d->pushButton);
    gui::click(d->pushButton);
    // The two openers are started independently, so both calls are awaited; their arguments are
    // equal, and the order of the log does not matter.
    QVERIFY(opener.waitForCalls(2));
    const QString handed = handedFor(path);
    QCOMPARE(opener.calls(), (QList<QStringList>{QStringList{handed}, QStringList{handed}}));
    QVERIFY(d->isVisible());
    QCOMPARE(watcher_->count(), 0);
}

// Nothing the browser could open: the user is told, nothing is started, the dialog stays.
void OpenFileWindowTest::refusesBeforeTheHandOver_data() {
    QTest::addColumn<QString>("field"); // "<dir>" stands for the temporary folder
    QTest::newRow("empty field") << "";
    QTest::newRow("no such file") << "<dir>/gone.txt";
    QTest::newRow("no such folder") << "<dir>/gone/my file.txt";
    // This row and the next miss an existing file by one space, so a dialog that trimmed its field
    // would open it and fail the test.
    QTest::newRow("a leading space") << " <dir>/plain.txt";
    QTest::newRow("a trailing space") << "<dir>/plain.txt ";
}

void OpenFileWindowTest::refusesBeforeTheHandOver() {
    QFETCH(QString, field);
    // Qt Test builds the rows before init has made the folder, so its path can only be put in
    // here.
    field.replace(QStringLiteral("<dir>"), files_->path());
    FakeOpener opener;
    auto d = shownDialog(field);
    gui::click(d->pushButton);
    // Compared without polling: the notice has to come up within the click itself.
    QCOMPARE(watcher_->texts(), QStringList{kFailed});
    QCOMPARE(watcher_->last().title, QStringLiteral("通知"));
    QCOMPARE(watcher_->last().parent, static_cast<QWidget *>(d.get()));
    // A call that must not happen gives nothing to wait for, so a fixed time passes before the log
    // is read.
    settle();
    QVERIFY(opener.calls().isEmpty());
    QVERIFY(d->isVisible());
    QCOMPARE(d->lineEdit->text(), field);
}

void OpenFileWindowTest::reportsAFailedStart() {
    FakeOpener opener(FakeOpener::Missing);
    const QString path = files_->filePath(QStringLiteral("my file.txt"));
    auto d = shownDialog(path);
    gui::click(d->pushButton);
    // Polled, because a failed start may be reported only after the click has returned.
    QTRY_COMPARE(watcher_->texts(), QStringList{kFailed});
    QCOMPARE(watcher_->last().parent, static_cast<QWidget *>(d.get()));
    QVERIFY(d->isVisible());
    QCOMPARE(d->lineEdit->text(), path);
    gui::click(d->pushButton); // tries again
    QTRY_COMPARE(watcher_->texts(), (QStringList{kFailed, kFailed}));
}

// The desktop opener started, but found no application for the file (xdg-open ends with status
// 4 then): that is a failure too, reported once the opener ended. The window is not held up
// meanwhile. Explorer's status tells nothing, so on Windows a start counts.
void OpenFileWindowTest::reportsAnOpenerThatFailed_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("reported");
    QTest::newRow("status 0") << 0 << false;
#ifndef Q_OS_WIN
    QTest::newRow("status 4: no application for the file") << 4 << true;
    QTest::newRow("status 1") << 1 << true;
#endif
}

void OpenFileWindowTest::reportsAnOpenerThatFailed() {
    QFETCH(int, status);
    QFETCH(bool, reported);
    FakeOpener opener(FakeOpener::Recording, status, 300);
    const QString path = files_->filePath(QStringLiteral("plain.txt"));
    auto d = shownDialog(path);
    // Started after the dialog is exposed, so that the limit of 250 measures the click alone. It
    // lies below the 300 given to the opener, and a click that waited for the opener's end would
    // exceed it.
    QElapsedTimer clock;
    clock.start();
    gui::click(d->pushButton);
    QVERIFY2(clock.elapsed() < 250, "the window waited for the opener");
    QCOMPARE(watcher_->count(), 0);
    QVERIFY(opener.waitForCalls(1));
    // A report that is due can be polled for; one that must not come needs the full fixed wait
    // before the count below means anything.
    if (reported)
        QTRY_COMPARE(watcher_->texts(), QStringList{kFailed});
    else
        settle();
    QCOMPARE(watcher_->count(), reported ? 1 : 0);
    if (reported)
        QCOMPARE(watcher_->last().parent, static_cast<QWidget *>(d.get()));
    QVERIFY(d->isVisible());
    QCOMPARE(d->lineEdit->text(), path);
}

// A dialog gone before its opener ended has nobody to tell.
void OpenFileWindowTest::anOpenerEndingAfterItsDialogIsNotReported() {
    // Status 4 would be reported if the dialog still existed, as the test above shows, so silence
    // here is due to the dialog being gone.
    FakeOpener opener(FakeOpener::Recording, 4, 300);
    auto d = shownDialog(files_->filePath(QStringLiteral("plain.txt")));
    gui::click(d->pushButton);
    d.reset();
    QVERIFY(opener.waitForCalls(1));
    // Twice the opener's 300, so that its end falls within the wait and a late notice would be
    // counted.
    QTest::qWait(600);
    QCOMPARE(watcher_->count(), 0);
}

void OpenFileWindowTest::cancelOnlyHides() {
    FakeOpener opener;
    auto d = shownDialog(files_->filePath(QStringLiteral("plain.txt")));
    // Turns null if the dialog deletes itself on closing, which the unique_ptr could not tell.
    QPointer<openfile_window> alive = d.get();
    gui::click(d->pushButton_2);
    settle();
    QVERIFY(alive);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->lineEdit->text(), files_->filePath(QStringLiteral("plain.txt")));
    QVERIFY(opener.calls().isEmpty());
    QCOMPARE(watcher_->count(), 0);
}

QTEST_MAIN(OpenFileWindowTest)
#include "tst_openfile_window.moc"
