// Saves that the disk does not take, on the real windows: when the flush of the new file or its
// rename into place fails, the tag list dialog's Save and the file tag editor's OK say that
// nothing was saved, leave the old files byte for byte and no temporary file beside them.
#include "DiskFaults.h"
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "windows/add_window.h"
#include "windows/edit_file_window.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

using Fault = DiskFaults::Save;

// Another layout than the stored form, so that a file put back is seen to be put back whole.
const QByteArray kData =
    "{\n  \"mark_all\": [\"A\", \"B\"],\n  \"file_all\": [],\n  \"mark\": {},\n"
    "  \"file\": {\"b\": [\"A\"]}\n}\n";
const QByteArray kPaths = R"({"b": "/d/b"})";

const QString kNothingSaved = QStringLiteral("保存失败，标签没有保存：");
const QString kTagsOnly = QStringLiteral("保存失败，路径没有记录，但标签已经改动：");

} // namespace

Q_DECLARE_METATYPE(DiskFaults::Save)

class DurableSavesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tagListSave_data();
    void tagListSave();
    void editorOk_data();
    void editorOk();

private:
    QStringList files() const {
        return QDir(program->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The one notice shown: it says the save failed, and why.
    void expectFailureNotice(const QString &prefix, int error, QWidget *parent);

    std::unique_ptr<TempProgramFolder> program;
    std::unique_ptr<ModalWatcher> boxes;
};

void DurableSavesTest::init() {
    if (!DiskFaults::available())
        QSKIP("disk faults are injected on Linux only");
    program = std::make_unique<TempProgramFolder>();
    program->writeData(kData);
    program->writePaths(kPaths);
    boxes = std::make_unique<ModalWatcher>();
}

void DurableSavesTest::cleanup() {
    DiskFaults::clear();
    if (boxes)
        QCOMPARE(boxes->unhandledDialogs(), 0);
    boxes.reset();
    program.reset();
}

void DurableSavesTest::expectFailureNotice(const QString &prefix, int error, QWidget *parent) {
    QCOMPARE(boxes->count(), 1);
    const ModalWatcher::Box &box = boxes->last();
    QCOMPARE(box.title, QStringLiteral("通知"));
    QVERIFY2(box.text.startsWith(prefix), qPrintable(box.text));
    QVERIFY2(box.text.contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(box.text));
    QCOMPARE(box.parent, parent);
}

void DurableSavesTest::tagListSave_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("error");
    QTest::newRow("flush: disk full") << Fault::TagFlush << ENOSPC;
    QTest::newRow("flush: input/output error") << Fault::TagFlush << EIO;
    QTest::newRow("rename into place") << Fault::TagRename << EIO;
}

void DurableSavesTest::tagListSave() {
    QFETCH(Fault, fault);
    QFETCH(int, error);
    add_window dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    gui::typeText(dialog.lineEdit, QStringLiteral("C"));
    QTest::mouseClick(dialog.pushButton, Qt::LeftButton);

    DiskFaults::failSaves(fault, error);
    QTest::mouseClick(dialog.pushButton_4, Qt::LeftButton);

    expectFailureNotice(QStringLiteral("保存失败，标签没有保存："), error, &dialog);
    QCOMPARE(program->data(), kData);
    QCOMPARE(files(), QStringList({"data.json", "path.json"}));
    QVERIFY(dialog.isVisible());
    QCOMPARE(gui::columnTexts(dialog.tableWidget), QStringList({"C", "B", "A"}));

    // Once the disk takes it, the same Save goes through.
    DiskFaults::clear();
    boxes->clear();
    QTest::mouseClick(dialog.pushButton_4, Qt::LeftButton);
    QCOMPARE(boxes->texts(), QStringList{"保存完成！"});
    QCOMPARE(program->data(),
             QByteArray(R"({"mark_all": ["C", "B", "A"], "file_all": [], "mark": {}, )"
                        R"("file": {"b": ["A"]}})"));
    QVERIFY(!dialog.isVisible());
}

void DurableSavesTest::editorOk_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("tagsStored");

    QTest::newRow("tag document: flush") << Fault::TagFlush << ENOSPC << false;
    QTest::newRow("tag document: rename") << Fault::TagRename << EIO << false;
    QTest::newRow("path document: flush, the tags never in place")
        << Fault::PathFlush << EIO << false;
    QTest::newRow("path document: rename, the tags put back")
        << Fault::PathRename << ENOSPC << false;
    QTest::newRow("path document: rename, putting the tags back fails too")
        << Fault::PathRenameThenTagRename << EIO << true;
}

void DurableSavesTest::editorOk() {
    QFETCH(Fault, fault);
    QFETCH(int, error);
    QFETCH(bool, tagsStored);
    edit_file_window editor;
    editor.label_4 = QStringLiteral("/d");
    editor.label->setText(QStringLiteral("a"));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    gui::doubleClickCell(editor.tableWidget, 1, 0);
    QSignalSpy saved(&editor, &edit_file_window::signal);

    DiskFaults::failSaves(fault, error);
    QTest::mouseClick(editor.pushButton_2, Qt::LeftButton);

    expectFailureNotice(tagsStored ? kTagsOnly : kNothingSaved, error, &editor);
    QCOMPARE(program->data(), tagsStored
                                  ? QByteArray(R"({"mark_all": ["A", "B"], "file_all": [], )"
                                               R"("mark": {}, "file": {"b": ["A"], "a": ["B"]}})")
                                  : kData);
    QCOMPARE(program->paths(), kPaths);
    QCOMPARE(files(), QStringList({"data.json", "path.json"}));
    QVERIFY(editor.isVisible());
    // The folder window is told only when the tag document did change.
    QCOMPARE(saved.count(), tagsStored ? 1 : 0);
    QCOMPARE(gui::columnTexts(editor.tableWidget_2), QStringList{"B"});
}

QTEST_MAIN(DurableSavesTest)
#include "tst_durable_saves.moc"
