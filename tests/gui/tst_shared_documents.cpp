// Windows open at the same time share one document per data file: each sees what the others saved
// and what another program wrote between two clicks, never a save that failed, and after every save
// the document in memory is what a fresh read of the file gives.
#include "FileSizeLimit.h"
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "StoreSteps.h"
#include "TempProgramFolder.h"
#include "store/CachedDocument.h"
#include "store/JsonData.h"
#include "store/ProgramPaths.h"
#include "windows/add_window.h"
#include "windows/edit_file_window.h"
#include "windows/edit_window.h"
#include "windows/openfile_window.h"
#include "windows/search_window.h"
#include "json/JsonWriter.h"

#include <QtTest>
#include <memory>

using namespace tagstore;
using jsonq::JsonValue;
using jsonq::storeText;

namespace {

QByteArray store(const QByteArray &markAll, const QByteArray &file,
                 const QByteArray &fileAll = "[]") {
    return "{\"mark_all\": " + markAll + ", \"file_all\": " + fileAll +
           ", \"mark\": {}, \"file\": " + file + "}";
}

// Large enough that no write of it gets past a small file size limit.
QByteArray bulky() {
    return "\"" + QByteArray(40000, 'p') + "\"";
}

QByteArray text(const JsonValue &v) {
    return QByteArray::fromStdString(storeText(v));
}

// The shared document of the file, as the next window operation gets it, against a fresh parse of
// what the file holds.
bool memoryMatchesTheFile(const QString &path) {
    const QByteArray inMemory = text(CachedDocument::of(path)->read());
    const QByteArray fresh = text(readDocument(path));
    if (inMemory == fresh)
        return true;
    qWarning("in memory: %s\nin the file: %s", inMemory.left(200).constData(),
             fresh.left(200).constData());
    return false;
}

template <typename W> std::unique_ptr<W> shown(std::unique_ptr<W> w) {
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qFatal("a window was never shown");
    return w;
}

int rowOf(const QListWidget *list, const QString &text) {
    return gui::itemTexts(list).indexOf(text);
}

} // namespace

class SharedDocumentsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowsSeeEachOthersSaves();
    void anotherProgramsChangeShowsAtTheNextClick();
    void aFailedSaveLeavesNothingStale_data();
    void aFailedSaveLeavesNothingStale();

private:
    // Opens the folder window on the entries folder and the editor on `name`, chooses the first
    // tag and presses OK.
    void tagInEditor(edit_window &folderWindow, const QString &name);
    QString dataFile() const { return ProgramPaths::json_path(); }
    QString pathFile() const { return ProgramPaths::file_path(); }

    std::unique_ptr<TempProgramFolder> program;
    std::unique_ptr<QTemporaryDir> entries;
    std::unique_ptr<ModalWatcher> boxes;
};

void SharedDocumentsTest::init() {
    program = std::make_unique<TempProgramFolder>();
    program->writeData(store(R"(["A", "B"])", R"({"a.txt": ["A"]})", R"(["a.txt"])"));
    program->writePaths(R"({"a.txt": "/d/a.txt"})");
    entries = std::make_unique<QTemporaryDir>();
    for (const char *name : {"a.txt", "x.txt"}) {
        QFile file(entries->filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    boxes = std::make_unique<ModalWatcher>();
}

void SharedDocumentsTest::cleanup() {
    boxes.reset();
    entries.reset();
    program.reset();
    CachedDocument::releaseAll();
}

void SharedDocumentsTest::tagInEditor(edit_window &folderWindow, const QString &name) {
    folderWindow.label_2->setText(entries->path());
    folderWindow.set_tab();
    folderWindow.label_8 = name; // as if clicked
    QTest::mouseClick(folderWindow.pushButton_2, Qt::LeftButton);
    auto *editor = qobject_cast<edit_file_window *>(folderWindow.form.get());
    QVERIFY(editor);
    gui::doubleClickCell(editor->tableWidget, 0, 0);
    QTest::mouseClick(editor->pushButton_2, Qt::LeftButton);
}

void SharedDocumentsTest::windowsSeeEachOthersSaves() {
    auto search = shown(std::make_unique<search_window>());
    auto tags = shown(std::make_unique<add_window>());
    auto folderWindow = shown(std::make_unique<edit_window>());

    // A tag saved in the tag list dialog is listed by the search window already open.
    gui::typeText(tags->lineEdit, QStringLiteral("新"));
    QTest::mouseClick(tags->pushButton, Qt::LeftButton);
    QTest::mouseClick(tags->pushButton_4, Qt::LeftButton);
    QVERIFY(memoryMatchesTheFile(dataFile()));
    QTest::mouseClick(search->pushButton_2, Qt::LeftButton);
    QCOMPARE(gui::itemTexts(search->listWidget), QStringList({"新", "B", "A"}));

    // The editor's OK, then the folder window's Save: the search window lists the new file with
    // its tags and its path.
    tagInEditor(*folderWindow, QStringLiteral("x.txt"));
    QVERIFY(memoryMatchesTheFile(dataFile()));
    QVERIFY(memoryMatchesTheFile(pathFile()));
    QCOMPARE(gui::columnTexts(folderWindow->tableWidget, 0), QStringList({"a.txt", "x.txt"}));
    QTest::mouseClick(folderWindow->pushButton_3, Qt::LeftButton);
    QVERIFY(memoryMatchesTheFile(dataFile()));
    QTest::mouseClick(search->pushButton, Qt::LeftButton);
    QCOMPARE(gui::itemTexts(search->listWidget), QStringList({"a.txt", "x.txt"}));
    gui::clickItem(search->listWidget, 1);
    QCOMPARE(gui::columnTexts(search->tableWidget), QStringList{"新"});
    gui::doubleClickItem(search->listWidget, 1);
    auto *open = qobject_cast<openfile_window *>(search->form.get());
    QVERIFY(open);
    QCOMPARE(open->lineEdit->text(), QDir::toNativeSeparators(entries->filePath("x.txt")));

    // The tag list dialog opened before all this (and closed by its Save) saves over the document
    // as it is now.
    tags->pushButton_4->click();
    QVERIFY(memoryMatchesTheFile(dataFile()));
    QCOMPARE(program->data(),
             store(R"(["\u65b0", "B", "A"])", R"({"a.txt": ["A"], "x.txt": ["\u65b0"]})",
                   R"(["a.txt", "x.txt"])"));
    QCOMPARE(boxes->texts(),
             QStringList({"保存完成！", "保存完毕！", "数据已保存！", "保存完成！"}));
}

void SharedDocumentsTest::anotherProgramsChangeShowsAtTheNextClick() {
    auto search = shown(std::make_unique<search_window>());
    auto folderWindow = shown(std::make_unique<edit_window>());
    folderWindow->label_2->setText(entries->path());
    folderWindow->set_tab();
    QCOMPARE(gui::columnTexts(folderWindow->tableWidget, 0), QStringList({"a.txt", ""}));

    program->writeData(store(R"(["C"])", R"({"x.txt": ["C"]})", R"(["x.txt"])"));
    program->writePaths(R"({"x.txt": "/elsewhere/x.txt"})");
    QTest::mouseClick(search->pushButton, Qt::LeftButton);
    QCOMPARE(gui::itemTexts(search->listWidget), QStringList{"x.txt"});
    gui::clickItem(search->listWidget, 0);
    QCOMPARE(gui::columnTexts(search->tableWidget), QStringList{"C"});
    gui::doubleClickItem(search->listWidget, 0);
    auto *open = qobject_cast<openfile_window *>(search->form.get());
    QVERIFY(open);
    QCOMPARE(open->lineEdit->text(), QDir::toNativeSeparators("/elsewhere/x.txt"));
    folderWindow->set_tab();
    QCOMPARE(gui::columnTexts(folderWindow->tableWidget, 0), QStringList({"x.txt", ""}));
    auto tags = shown(std::make_unique<add_window>());
    QCOMPARE(gui::columnTexts(tags->tableWidget), QStringList{"C"});

    // A save works on the file as it is, not on what the windows read before.
    program->writeData(store(R"(["C", "D"])", R"({"y.txt": ["D"]})"));
    QTest::mouseClick(folderWindow->pushButton_3, Qt::LeftButton);
    QCOMPARE(program->data(), store(R"(["C", "D"])", R"({"y.txt": ["D"]})", R"(["y.txt"])"));
    QVERIFY(memoryMatchesTheFile(dataFile()));
    QCOMPARE(boxes->texts(), QStringList{"数据已保存！"});
}

void SharedDocumentsTest::aFailedSaveLeavesNothingStale_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("paths");
    QTest::addColumn<QString>("notice");
    const QByteArray big =
        store(R"(["A", "B"])", R"({"a.txt": ["A"], "z": [)" + bulky() + "]}", R"(["a.txt"])");
    const QByteArray small = store(R"(["A", "B"])", R"({"a.txt": ["A"]})", R"(["a.txt"])");
    QTest::newRow("tag list save")
        << "tags" << big << QByteArray("{}") << QStringLiteral("保存失败，标签没有保存：");
    QTest::newRow("publish") << "publish" << big << QByteArray("{}")
                             << QStringLiteral("保存失败，数据没有保存：");
    QTest::newRow("editor OK, tags")
        << "editor" << big << QByteArray("{}") << QStringLiteral("保存失败，标签没有保存：");
    // The tags are written and then put back when the path cannot be written.
    QTest::newRow("editor OK, path after the tags")
        << "editor" << small << QByteArray(R"({"big": )" + bulky() + "}")
        << QStringLiteral("保存失败，标签没有保存：");
}

void SharedDocumentsTest::aFailedSaveLeavesNothingStale() {
#ifndef Q_OS_UNIX
    QSKIP("needs a file size limit");
#else
    QFETCH(QString, operation);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, paths);
    QFETCH(QString, notice);
    program->writeData(data);
    program->writePaths(paths);
    auto search = shown(std::make_unique<search_window>());
    auto folderWindow = shown(std::make_unique<edit_window>());
    auto tags = shown(std::make_unique<add_window>());
    {
        FileSizeLimit limit(1024);
        if (operation == "tags") {
            gui::typeText(tags->lineEdit, QStringLiteral("C"));
            QTest::mouseClick(tags->pushButton, Qt::LeftButton);
            QTest::mouseClick(tags->pushButton_4, Qt::LeftButton);
        } else if (operation == "publish") {
            folderWindow->label_2->setText(entries->path());
            QTest::mouseClick(folderWindow->pushButton_3, Qt::LeftButton);
        } else {
            tagInEditor(*folderWindow, QStringLiteral("a.txt"));
        }
    }
    QCOMPARE(boxes->count(), 1);
    QVERIFY2(boxes->last().text.startsWith(notice), qPrintable(boxes->last().text));
    QCOMPARE(program->data(), data);
    QCOMPARE(program->paths(), paths);
    QVERIFY(memoryMatchesTheFile(dataFile()));
    QVERIFY(memoryMatchesTheFile(pathFile()));

    // Every window goes on with the store as the file holds it.
    QTest::mouseClick(search->pushButton_2, Qt::LeftButton);
    QCOMPARE(gui::itemTexts(search->listWidget), QStringList({"A", "B"}));
    gui::clickItem(search->listWidget, rowOf(search->listWidget, QStringLiteral("A")));
    QTest::mouseClick(search->pushButton_3, Qt::LeftButton);
    QCOMPARE(gui::columnTexts(search->tableWidget), QStringList{"a.txt"});
    QTest::mouseClick(search->pushButton, Qt::LeftButton);
    gui::clickItem(search->listWidget, 0);
    QCOMPARE(gui::columnTexts(search->tableWidget), QStringList{"A"});
    folderWindow->label_2->setText(entries->path());
    folderWindow->set_tab();
    QCOMPARE(gui::columnTexts(folderWindow->tableWidget, 0), QStringList({"a.txt", ""}));
    QCOMPARE(boxes->count(), 1);
#endif
}

QTEST_MAIN(SharedDocumentsTest)
#include "tst_shared_documents.moc"
