// The file tag editor on real data files: the tag list, choosing and taking out tags, OK with the
// bytes it writes to both documents, failed saves, the folder window's rebuild and opening the
// file's folder.
#include "FakeOpener.h"
#include "FileSizeLimit.h"
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "rules/TagSearch.h"
#include "store/JsonData.h"
#include "windows/edit_file_window.h"
#include "windows/edit_window.h"

#include <QFileDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace tagstore;
using jsonq::JsonValue;

namespace {

// Builds data.json in the exact spacing and key order the program writes, so a saved file can be
// compared byte for byte with another call of this. The arguments are raw JSON spliced in
// unchecked, which lets a test give "file" the wrong type: store(x, "[]") makes it a list. Mind
// the order: "file" is the second argument but the last key.
QByteArray store(const QByteArray &markAll, const QByteArray &file = "{}",
                 const QByteArray &fileAll = "[]", const QByteArray &mark = "{}") {
    return "{\"mark_all\": " + markAll + ", \"file_all\": " + fileAll + ", \"mark\": " + mark +
           ", \"file\": " + file + "}";
}

// Large enough to be written straight through rather than from a buffer.
QByteArray bulky() {
    return "\"" + QByteArray(40000, 'p') + "\"";
}

} // namespace

// The fixture is rebuilt around every data row, so no tag, notice or file is carried from one row
// to the next. The slots named _data fill the table for the slot of the same name.
class EditFileWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsTheDefinedTags_data();
    void listsTheDefinedTags();
    void doubleClicksChooseAndTakeOut_data();
    void doubleClicksChooseAndTakeOut();
    void saveWritesBothDocuments_data();
    void saveWritesBothDocuments();
    void failedSaveKeepsTheEditor_data();
    void failedSaveKeepsTheEditor();
    void storesANameWithBrokenUtf16_data();
    void storesANameWithBrokenUtf16();
    void saveRebuildsTheFolderWindowFirst_data();
    void saveRebuildsTheFolderWindowFirst();
    void cancelSavesNothing();
    void openHandsTheFolderOver();
    void openFailureIsSilent();
    void openerThatFailedIsSilent();

private:
    // Returns null when the window never came up, so callers wrap it in QVERIFY. The fixture keeps
    // ownership.
    edit_file_window *openEditor(const QString &name, const QString &folder);
    // "L2" double-clicks row 2 of the left table, "R0" row 0 of the right one.
    void play(const QStringList &steps);

    // Declared in the order of their set-up: the editor goes before the watcher and the watcher
    // before the folder, the same order cleanup() uses.
    std::unique_ptr<TempProgramFolder> program;
    std::unique_ptr<ModalWatcher> boxes;
    std::unique_ptr<edit_file_window> editor;
};

// Only path.json is written here. A test has to write data.json itself before openEditor(), since
// the editor takes its tag list from it.
void EditFileWindowTest::init() {
    program = std::make_unique<TempProgramFolder>();
    program->writePaths("{}");
    boxes = std::make_unique<ModalWatcher>();
}

void EditFileWindowTest::cleanup() {
    // A dialog that nobody answered fails the test even when its body passed.
    QCOMPARE(boxes->unhandledDialogs(), 0);
    editor.reset();
    boxes.reset();
    program.reset();
}

// Hands the file over through the members the folder window fills: label_4 is a plain string with
// the folder, label shows the name. The path is later put together from these two, so neither has
// to exist on disk.
edit_file_window *EditFileWindowTest::openEditor(const QString &name, const QString &folder) {
    editor = std::make_unique<edit_file_window>();
    editor->label_4 = folder;
    editor->label->setText(name);
    editor->show();
    if (!QTest::qWaitForWindowExposed(editor.get()))
        return nullptr;
    return editor.get();
}

// The row is checked when its turn comes, not beforehand, so a step may name a row that an earlier
// step made: in "L2", "R0" the right table is empty until "L2" has run. A failed check returns
// from play() and not from the calling test, which goes on with the failure recorded.
void EditFileWindowTest::play(const QStringList &steps) {
    for (const QString &step : steps) {
        // A step that does not start with "L" goes to the right table; the rest of the text is the
        // row number, counted from 0.
        QTableWidget *table = step.startsWith('L') ? editor->tableWidget : editor->tableWidget_2;
        const int row = step.mid(1).toInt();
        QVERIFY2(row < table->rowCount(), qPrintable(step));
        gui::doubleClickCell(table, row, 0);
    }
}

void EditFileWindowTest::listsTheDefinedTags_data() {
    QTest::addColumn<QByteArray>("markAll");
    QTest::addColumn<QStringList>("rows");
    // The doubled backslashes leave a JSON escape in the file, so this row also shows that the
    // list holds decoded text. "b" before "a" shows that nothing sorts it.
    QTest::newRow("stored order, first on top")
        << QByteArray("[\"b\", \"\\u6807\\u7b7e\", \"a\"]") << QStringList{"b", "标签", "a"};
    QTest::newRow("no tags") << QByteArray("[]") << QStringList{};
}

void EditFileWindowTest::listsTheDefinedTags() {
    QFETCH(QByteArray, markAll);
    QFETCH(QStringList, rows);
    // The file already carries the tag "a". Without it the empty right-hand table checked below
    // would prove nothing.
    program->writeData(store(markAll, R"({"f.txt": ["a"]})"));
    QVERIFY(openEditor("f.txt", "/d"));

    QCOMPARE(editor->objectName(), QStringLiteral("Dialog"));
    QCOMPARE(editor->windowTitle(), QStringLiteral("编辑文件标签"));
    QVERIFY(!editor->parentWidget());
    QCOMPARE(gui::columnTexts(editor->tableWidget), rows);
    for (int r = 0; r < editor->tableWidget->rowCount(); ++r)
        QCOMPARE(editor->tableWidget->item(r, 0)->textAlignment(), int(Qt::AlignCenter));
    // The file's current tags are not loaded: every editor starts with nothing chosen.
    QCOMPARE(editor->tableWidget_2->rowCount(), 0);
    QCOMPARE(editor->label_5, QString());
    QCOMPARE(editor->tableWidget->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(editor->tableWidget_2->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(boxes->count(), 0);
}

// "text" is the raw string kept in label_5 and "chosen" the rows shown from it. An addition
// appends a comma and the tag, so the first one gives ",A"; the empty piece before that comma
// makes no row.
void EditFileWindowTest::doubleClicksChooseAndTakeOut_data() {
    QTest::addColumn<QByteArray>("markAll");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("notices");

    const QByteArray ab = R"(["A", "B", "C"])";
    QTest::newRow("two additions")
        << ab << QStringList{"L0", "L1"} << ",A,B" << QStringList{"A", "B"} << QStringList{};
    // Taking a tag out joins the remaining pieces afresh: ",A,B" without "A" becomes "B", with no
    // comma in front.
    QTest::newRow("add two, take the first out")
        << ab << QStringList{"L0", "L1", "R0"} << "B" << QStringList{"B"} << QStringList{};
    QTest::newRow("take out the last one")
        << ab << QStringList{"L2", "R0"} << "" << QStringList{} << QStringList{};
    QTest::newRow("the same tag twice is chosen once")
        << ab << QStringList{"L0", "L0"} << ",A" << QStringList{"A"}
        << QStringList{"已经选择过该标签啦！"};
    // ",A,B" without "B" is "A", and the next addition appends ",C" to that. Both forms, with and
    // without the leading comma, must therefore read as the same list.
    QTest::newRow("after a removal the text has no leading comma")
        << ab << QStringList{"L0", "L1", "R1", "L2"} << "A,C" << QStringList{"A", "C"}
        << QStringList{};
    // The whole tag "x,y" equals neither the row "x" nor the row "y", so the second double-click
    // is not seen as a repeat: it adds both pieces again and gives no notice.
    QTest::newRow("a tag holding a comma enters as pieces, twice")
        << QByteArray(R"(["x,y"])") << QStringList{"L0", "L0"} << ",x,y,x,y"
        << QStringList{"x", "y", "x", "y"} << QStringList{};
    // The rows are x, y, x, y and the step hits the second "x". Removal by row would leave x, y,
    // y; the expected y, x, y shows that it goes by text and takes the first match.
    QTest::newRow("the second of two equal pieces takes out the first")
        << QByteArray(R"(["x,y"])") << QStringList{"L0", "L0", "R2"} << "y,x,y"
        << QStringList{"y", "x", "y"} << QStringList{};
    // The repeat is noticed although the text keeps the space and the row does not, so the
    // comparison has to work on trimmed text.
    QTest::newRow("an ideographic space is trimmed on the right, kept in the text")
        << QByteArray(R"(["\u3000t"])") << QStringList{"L0", "L0"} << QStringLiteral(",\u3000t")
        << QStringList{"t"} << QStringList{"已经选择过该标签啦！"};
}

void EditFileWindowTest::doubleClicksChooseAndTakeOut() {
    QFETCH(QByteArray, markAll);
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, notices);
    program->writeData(store(markAll));
    QVERIFY(openEditor("f.txt", "/d"));
    play(steps);

    QCOMPARE(editor->label_5, text);
    QCOMPARE(gui::columnTexts(editor->tableWidget_2), chosen);
    for (int r = 0; r < editor->tableWidget_2->rowCount(); ++r)
        QCOMPARE(editor->tableWidget_2->item(r, 0)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(boxes->texts(), notices);
    for (const ModalWatcher::Box &box : boxes->boxes()) {
        QCOMPARE(box.title, QStringLiteral("通知"));
        QCOMPARE(box.parent, editor.get());
    }
    QCOMPARE(program->paths(), QByteArray("{}")); // nothing is stored before OK
}

// The saved columns are whole files, compared as bytes. They pin key order, spacing and escapes as
// well as the values.
void EditFileWindowTest::saveWritesBothDocuments_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("paths");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("savedData");
    QTest::addColumn<QByteArray>("savedPaths");

    // The tags are stored in the order of the clicks, second row first, not in that of "mark_all".
    // "file_all" and "mark" stay as they were: the editor changes "file" alone, and the folder
    // window's Save brings the other two up to date.
    QTest::newRow("a new file goes to the end of both documents")
        << store(R"(["A", "\u6807\u7b7e"])", R"({"old": ["A"]})", R"(["old"])", R"({"A": ["old"]})")
        << QByteArray(R"({"old": "/x/old"})") << "新 file.txt"
        << "/home/u/My Files" << QStringList{"L1", "L0"}
        << store(R"(["A", "\u6807\u7b7e"])",
                 R"({"old": ["A"], "\u65b0 file.txt": ["\u6807\u7b7e", "A"]})", R"(["old"])",
                 R"({"A": ["old"]})")
        << QByteArray(
               R"({"old": "/x/old", "\u65b0 file.txt": "/home/u/My Files/\u65b0 file.txt"})");
    // Replacing the value under an existing key keeps its position, so "a" stays ahead of "b". The
    // old tag "A" is lost because the editor did not load it and the user did not choose it again.
    QTest::newRow("a tagged file keeps its place, its list is replaced, its path too")
        << store(R"(["A", "B"])", R"({"a": ["A", "B"], "b": ["B"]})")
        << QByteArray(R"({"a": "/one/a", "b": "/one/b"})") << "a"
        << "/two" << QStringList{"L1"} << store(R"(["A", "B"])", R"({"a": ["B"], "b": ["B"]})")
        << QByteArray(R"({"a": "/two/a", "b": "/one/b"})");
    // The key stays with an empty list instead of being removed, and the folder window still
    // counts such a file as tagged.
    QTest::newRow("nothing chosen stores an empty list")
        << store(R"(["A"])", R"({"a": ["A"]})") << QByteArray("{}") << "a"
        << "/d" << QStringList{} << store(R"(["A"])", R"({"a": []})")
        << QByteArray(R"({"a": "/d/a"})");
    // The path is folder, "/" and name joined as they are, so the folder "/" and the name "a" give
    // "//a".
    QTest::newRow("a root folder gives two slashes")
        << store(R"(["A"])") << QByteArray("{}") << "a"
        << "/" << QStringList{"L0"} << store(R"(["A"])", R"({"a": ["A"]})")
        << QByteArray(R"({"a": "//a"})");
    // "x, y" is cut at its comma into "x" and " y", and the second piece is stored trimmed.
    QTest::newRow("a tag holding a comma is stored as its pieces")
        << store(R"(["x, y", "z"])") << QByteArray("{}") << "a"
        << "/d" << QStringList{"L0", "L1"} << store(R"(["x, y", "z"])", R"({"a": ["x", "y", "z"]})")
        << QByteArray(R"({"a": "/d/a"})");
    // The order of the keys read is kept, with "file" first here, and the absent "file_all" and
    // "mark" are not added. Line breaks, indents and the final newline go.
    QTest::newRow("a file read in another layout is written in the stored form")
        << QByteArray("{\n  \"file\": {},\n  \"mark_all\": [\"A\"]\n}\n") << QByteArray("{ }\n")
        << "a"
        << "/d" << QStringList{"L0"} << QByteArray(R"({"file": {"a": ["A"]}, "mark_all": ["A"]})")
        << QByteArray(R"({"a": "/d/a"})");
}

void EditFileWindowTest::saveWritesBothDocuments() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, paths);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, savedData);
    QFETCH(QByteArray, savedPaths);
    program->writeData(data);
    program->writePaths(paths);
    QVERIFY(openEditor(name, folder));
    play(steps);
    // Created after the steps and before the click, so the count covers OK alone.
    QSignalSpy saved(editor.get(), &edit_file_window::signal);
    gui::click(editor->pushButton_2);

    QCOMPARE(program->data(), savedData);
    QCOMPARE(program->paths(), savedPaths);
    QCOMPARE(saved.count(), 1);
    // The folder window acts on this value: it rebuilds its table for "1" and ignores "0".
    QCOMPARE(saved.first().first().toString(), QStringLiteral("1"));
    QCOMPARE(boxes->texts(), QStringList{"保存完毕！"});
    QCOMPARE(boxes->last().title, QStringLiteral("通知"));
    QCOMPARE(boxes->last().parent, editor.get());
    QVERIFY(!editor->isVisible());
}

void EditFileWindowTest::failedSaveKeepsTheEditor_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("paths"); // empty: path.json is missing
    QTest::addColumn<bool>("writeFails");

    const QByteArray good = store(R"(["A", "B"])", R"({"a": ["B"]})");
    QTest::newRow("path.json broken") << good << QByteArray("{\"a\": ") << false;
    QTest::newRow("path.json an array") << good << QByteArray(R"(["/d/a"])") << false;
    QTest::newRow("path.json missing") << good << QByteArray() << false;
    QTest::newRow("data.json broken")
        << QByteArray("{\"mark_all\": [\"A\", \"B\"]") << QByteArray("{}") << false;
    QTest::newRow("data.json without file")
        << QByteArray(R"({"mark_all": ["A", "B"]})") << QByteArray("{}") << false;
    // This document parses, but "file" has no keys to store a name under, so the save has to check
    // the type and not only the syntax.
    QTest::newRow("data.json with file a list")
        << store(R"(["A", "B"])", "[]") << QByteArray("{}") << false;
#ifdef Q_OS_UNIX
    // The bulk sits in "file_all", which takes data.json itself over the 1024 bytes allowed during
    // the click. The save then stops at its first write.
    QTest::newRow("data.json cannot be written")
        << store(R"(["A", "B"])", R"({"a": ["B"]})", "[" + bulky() + "]") << QByteArray("{}")
        << true;
    // The tags are written first; when the path then fails they are taken back.
    QTest::newRow("path.json cannot be written after data.json was")
        << good << QByteArray(R"({"big": )" + bulky() + "}") << true;
#endif
}

// The editor is opened and the tags are chosen on a sound document, because a broken one would
// offer no rows to click. The documents under test replace it afterwards, and OK has to read them
// afresh to notice.
void EditFileWindowTest::failedSaveKeepsTheEditor() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, paths);
    QFETCH(bool, writeFails);
    program->writeData(store(R"(["A", "B"])"));
    QVERIFY(openEditor("a", "/d"));
    play({"L0", "L1"});

    program->writeData(data);
    if (paths.isEmpty())
        QVERIFY(QFile::remove(program->filePath("path.json")));
    else
        program->writePaths(paths);
    QSignalSpy saved(editor.get(), &edit_file_window::signal);
    {
#ifdef Q_OS_UNIX
        // The limit ends with this block, before the files are read back and the next test writes
        // its own.
        std::unique_ptr<FileSizeLimit> limit;
        if (writeFails)
            limit = std::make_unique<FileSizeLimit>(1024);
#endif
        gui::click(editor->pushButton_2);
    }

    QCOMPARE(boxes->count(), 1);
    const QString prefix = QStringLiteral("保存失败，标签没有保存：");
    QVERIFY2(boxes->last().text.startsWith(prefix), qPrintable(boxes->last().text));
    // Text after the prefix means that the notice also gives the cause.
    QVERIFY(boxes->last().text.size() > prefix.size());
    QCOMPARE(boxes->last().parent, editor.get());
    QCOMPARE(program->data(), data);
    QCOMPARE(program->paths(), paths);
    QCOMPARE(program->exists("path.json"), !paths.isEmpty());
    QCOMPARE(saved.count(), 0);
    QVERIFY(editor->isVisible());
    // The choice survives the failure, so the user can press OK again without repeating it.
    QCOMPARE(editor->label_5, QStringLiteral(",A,B"));
    QCOMPARE(gui::columnTexts(editor->tableWidget_2), QStringList({"A", "B"}));
    // No temporary file is left beside the data files.
    QCOMPARE(QDir(program->path()).entryList(QDir::Files | QDir::Hidden).size(),
             paths.isEmpty() ? 1 : 2);
}

// Windows lets a file or folder name hold a lone surrogate: it is stored as that very unit, so the
// folder window finds the file tagged under its own name.
void EditFileWindowTest::storesANameWithBrokenUtf16_data() {
    // Each row holds half of a surrogate pair: 0xDC80 is a low unit with no high one before it,
    // 0xD800 a high one with nothing after it. The names are not created on disk, so the rows run
    // on every platform.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("file name") << "a" + QString(QChar(0xDC80)) + ".txt"
                               << "C:/d";
    QTest::newRow("folder") << "a.txt"
                            << "C:/d" + QString(QChar(0xD800));
}

void EditFileWindowTest::storesANameWithBrokenUtf16() {
    QFETCH(QString, name);
    QFETCH(QString, folder);
    program->writeData(store(R"(["A"])"));
    QVERIFY(openEditor(name, folder));
    play({"L0"});
    QSignalSpy saved(editor.get(), &edit_file_window::signal);
    gui::click(editor->pushButton_2);

    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->last().text, QStringLiteral("保存完毕！"));
    QCOMPARE(saved.count(), 1);
    // Read back through the store's own reader, as this checks the round trip: the name must come
    // out with the same lone unit, or the lookup by name finds nothing.
    const JsonValue tags = JsonData::read_data();
    QCOMPARE(fileTags(tags, name), std::optional<QStringList>(QStringList{"A"}));
    QCOMPARE(storedPath(JsonData::read_path(), name), std::optional<QString>(folder + "/" + name));
    // The file holds the unit as an escape: pure ASCII, as every store text.
    for (char c : program->paths())
        QVERIFY(static_cast<unsigned char>(c) < 0x80);
}

void EditFileWindowTest::saveRebuildsTheFolderWindowFirst_data() {
    QTest::addColumn<bool>("folderWindowClosed");
    QTest::newRow("folder window shown") << false;
    // Closing hides the folder window without destroying it, so its handler still has to answer
    // the signal.
    QTest::newRow("folder window closed") << true;
}

void EditFileWindowTest::saveRebuildsTheFolderWindowFirst() {
    QFETCH(bool, folderWindowClosed);
    QTemporaryDir folder;
    for (const char *name : {"a.txt", "b.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    program->writeData(store(R"(["A"])", R"({"b.txt": ["A"]})"));
    // This test goes through a real folder window, which owns the editor in its form member; the
    // fixture's own editor stays null.
    edit_window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Set before the click, since the chooser is modal and the click does not return until it is
    // closed.
    boxes->handleNextDialog([&folder](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        QVERIFY(chooser);
        chooser->setDirectory(folder.path());
        static_cast<QDialog *>(chooser)->accept(); // QFileDialog hides it
    });
    gui::click(window.pushButton);
    // The table has a row for every entry, two here, and the shorter column is filled up with
    // empty cells.
    QCOMPARE(gui::columnTexts(window.tableWidget, 0), QStringList({"b.txt", ""}));
    QCOMPARE(gui::columnTexts(window.tableWidget, 1), QStringList({"a.txt", ""}));

    gui::clickCell(window.tableWidget, 0, 1);
    gui::click(window.pushButton_2);
    // Valid while the slot is left alone: another press of the edit button would destroy this
    // editor.
    auto *shown = qobject_cast<edit_file_window *>(window.form.get());
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->label->text(), QStringLiteral("a.txt"));
    gui::doubleClickCell(shown->tableWidget, 0, 0);
    if (folderWindowClosed)
        gui::click(window.pushButton_4);

    // Runs after the folder window's own handler, still inside the emission, so it sees the
    // table as it stands when the notice comes up.
    QStringList taggedAtSignal;
    connect(shown, &edit_file_window::signal, this,
            [&] { taggedAtSignal = gui::columnTexts(window.tableWidget, 0); });
    gui::click(shown->pushButton_2);

    QCOMPARE(taggedAtSignal, QStringList({"b.txt", "a.txt"}));
    QCOMPARE(boxes->texts(), QStringList{"保存完毕！"});
    QCOMPARE(program->data(), store(R"(["A"])", R"({"b.txt": ["A"], "a.txt": ["A"]})"));
    // The path is spliced in unescaped, so this expects a temporary folder whose name needs no
    // JSON escape.
    QCOMPARE(program->paths(), "{\"a.txt\": \"" + folder.path().toUtf8() + "/a.txt\"}");
    QCOMPARE(window.isVisible(), !folderWindowClosed);

    // Only "1" rebuilds.
    program->writeData(store(R"(["A"])", R"({"b.txt": []})"));
    window.sign(QStringLiteral("0"));
    QCOMPARE(gui::columnTexts(window.tableWidget, 0), QStringList({"b.txt", "a.txt"}));
    window.sign(QStringLiteral("1"));
    QCOMPARE(gui::columnTexts(window.tableWidget, 0), QStringList({"b.txt", ""}));
}

// A save would leave data.json as it is, because "a" already holds "A". The path that is not
// entered in path.json and the missing signal tell the two buttons apart.
void EditFileWindowTest::cancelSavesNothing() {
    const QByteArray data = store(R"(["A"])", R"({"a": ["A"]})");
    program->writeData(data);
    QVERIFY(openEditor("a", "/d"));
    QSignalSpy saved(editor.get(), &edit_file_window::signal);
    play({"L0"});
    gui::click(editor->pushButton_3);
    QVERIFY(!editor->isVisible());
    QCOMPARE(program->data(), data);
    QCOMPARE(program->paths(), QByteArray("{}"));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(boxes->count(), 0);
}

void EditFileWindowTest::openHandsTheFolderOver() {
    FakeOpener opener;
    program->writeData(store("[]"));
    const QString folder = QStringLiteral("/home/u/My Files/标签 dir");
    QVERIFY(openEditor("a b.txt", folder));
    gui::click(editor->pushButton);
    QVERIFY(opener.waitForCalls(1));
    // One call with one argument: the spaces and the Chinese letters in the path must not split or
    // change it. On Windows the expected path has backslashes.
    QCOMPARE(opener.calls(), QList<QStringList>{{QDir::toNativeSeparators(folder)}});
    QVERIFY(editor->isVisible());
    QCOMPARE(boxes->count(), 0);
}

void EditFileWindowTest::openFailureIsSilent() {
    FakeOpener opener(FakeOpener::Missing);
    program->writeData(store("[]"));
    QVERIFY(openEditor("a.txt", "/d"));
    gui::click(editor->pushButton);
    // There is no recorded call to wait for in this case, so a fixed pause gives a late notice the
    // time to appear.
    QTest::qWait(100);
    QVERIFY(editor->isVisible());
    QCOMPARE(boxes->count(), 0);
}

// Unlike the open-path dialog, the editor does not report an opener that ran and failed either.
void EditFileWindowTest::openerThatFailedIsSilent() {
    FakeOpener opener(FakeOpener::Recording, 4);
    program->writeData(store("[]"));
    QVERIFY(openEditor("a.txt", "/d"));
    gui::click(editor->pushButton);
    QVERIFY(opener.waitForCalls(1));
    // The call is recorded before its failure can be reported, so the test waits on for a notice
    // that must not come.
    QTest::qWait(300);
    QVERIFY(editor->isVisible());
    QCOMPARE(boxes->count(), 0);
}

// Supplies main() with the application object that widgets need. The .moc include has to stay in
// this file because the Q_OBJECT class is defined here and not in a header.
QTEST_MAIN(EditFileWindowTest)
#include "tst_edit_file_window.moc"
