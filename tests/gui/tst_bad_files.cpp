// Damaged data files, each run through every operation that reads them: the store rules and the
// windows. Each operation either refuses (a StoreError with a reason; in a window, a notice, or
// for the folder window's rebuild, which reports nothing, a table left empty) or does exactly what
// it does on a sound store, never crashes, and never changes a file it refuses.
//
// Rows are damaged stores built around one sound store; operations are named. An operation
// refuses a row when the row makes a file it reads unreadable, or names it (or one of the store
// rules the operation follows) among its refusals; everything else must work as on the sound store.
#include "FakeOpener.h"
#include "GuiInput.h"
#include "ModalWatcher.h"
#include "TempProgramFolder.h"
#include "rules/FileTags.h"
#include "rules/FolderSplit.h"
#include "rules/Publish.h"
#include "rules/TagList.h"
#include "rules/TagSearch.h"
#include "store/Fingerprint.h"
#include "store/JsonData.h"
#include "store/StoreError.h"
#include "windows/PathOpener.h"
#include "windows/add_window.h"
#include "windows/edit_file_window.h"
#include "windows/edit_window.h"
#include "windows/openfile_window.h"
#include "windows/search_window.h"
#include "windows/select_window.h"
#include "json/JsonParser.h"
#include "json/JsonWriter.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <optional>

using namespace tagstore;
using jsonq::JsonValue;
using jsonq::parseJson;
using jsonq::storeText;

namespace {

// The sound store every row damages in one place.
const QByteArray kData =
    R"({"mark_all": ["a", "b"], "file_all": ["x.txt", "y.txt"], )"
    R"("mark": {"a": ["x.txt"]}, "file": {"x.txt": ["a"], "y.txt": ["b", "a"]}})";
const QByteArray kPaths = R"({"x.txt": "/d/x.txt", "y.txt": "/d/y.txt"})";

enum Reads { DataFile = 1, PathFile = 2 };

// What an operation did: worked as on the sound store, refused with a reason, or something else.
struct Outcome {
    enum Kind { Worked, Refused, Wrong } kind = Worked;
    QString detail; // the reason of a refusal, or what went wrong
};

Outcome wrong(const QString &what) {
    return {Outcome::Wrong, what};
}

// Worked when nothing differed from the sound store.
Outcome agreed(const QString &mismatch) {
    return mismatch.isEmpty() ? Outcome() : wrong(mismatch);
}

QString shown(const QStringList &list) {
    return QStringLiteral("(") + list.join(QStringLiteral(", ")) + QStringLiteral(")");
}
QString shown(const QString &text) {
    return text;
}
QString shown(int n) {
    return QString::number(n);
}

// Compares what an operation found with what the sound store gives; "" when they agree.
template <typename T> QString differs(const char *what, const T &got, const T &expected) {
    if (got == expected)
        return QString();
    return QStringLiteral("%1: got %2, expected %3 ")
        .arg(QLatin1String(what), shown(got), shown(expected));
}

template <typename T>
QString differs(const char *what, const std::optional<T> &got, const T &expected) {
    if (!got)
        return QStringLiteral("%1: nothing found ").arg(QLatin1String(what));
    return differs(what, *got, expected);
}

// The main window with the program folder, for operations on the windows. Every box is answered.
struct Windows {
    select_window main;
    ModalWatcher boxes;
    Windows() {
        main.show();
        if (!QTest::qWaitForWindowExposed(&main))
            qFatal("the main window does not show");
    }
};

// The names in `file_all`; entries that are no names, which a Save keeps as they are, left out.
QStringList namesIn(const JsonValue &doc) {
    QStringList names;
    for (const JsonValue &v : doc.object().value(QStringLiteral("file_all"))->array())
        if (v.isString())
            names << v.string();
    return names;
}

struct Operation {
    QString name;
    int reads;           // Reads flags: the files it reads
    QStringList follows; // the store rules whose refusals it shares
    bool writes;         // when it works it writes a file
    std::function<Outcome()> run;
    bool hugeToo = true; // also run on the 200 MB store
};

// A store rule: a StoreError is its refusal, a non-empty text a wrong result.
Operation rule(const char *name, int reads, std::function<QString()> check) {
    return {QString::fromLatin1(name), reads, QStringList(), false, [check] {
                try {
                    const QString mismatch = check();
                    return mismatch.isEmpty() ? Outcome() : wrong(mismatch);
                } catch (const StoreError &e) {
                    return Outcome{Outcome::Refused, e.reason()};
                } catch (const std::exception &e) {
                    return wrong(QStringLiteral("threw ") + QString::fromLocal8Bit(e.what()));
                }
            }};
}

// Opens the tag list dialog from the main window: either it opens with the stored tags, newest on
// top, or a notice says why not.
Outcome openTagList(Windows &w, add_window *&dialog) {
    gui::click(w.main.pushButton_3);
    dialog = qobject_cast<add_window *>(w.main.form.get());
    if (!dialog) {
        if (w.boxes.count() == 1 && w.boxes.last().title == QStringLiteral("通知"))
            return {Outcome::Refused, w.boxes.last().text};
        return wrong(QStringLiteral("no dialog and %1 boxes").arg(w.boxes.count()));
    }
    if (w.boxes.count() != 0)
        return wrong(QStringLiteral("the dialog opened with a notice: ") +
                     w.boxes.texts().join('|'));
    QStringList shown;
    for (int row = 0; row < dialog->tableWidget->rowCount(); ++row)
        shown << dialog->tableWidget->item(row, 0)->text();
    return agreed(differs("rows", shown, QStringList{"b", "a"}));
}

// The notices a window refused with: at least one, each a "通知" with one of the `known` texts (a
// text ending in "：" is followed by the reason).
Outcome refusal(const ModalWatcher &boxes, const QStringList &known) {
    if (boxes.count() == 0)
        return wrong(QStringLiteral("it stopped without a notice"));
    for (const ModalWatcher::Box &box : boxes.boxes()) {
        const bool isKnown = std::any_of(known.begin(), known.end(), [&box](const QString &text) {
            return text.endsWith(QStringLiteral("："))
                       ? box.text.startsWith(text) && box.text.size() > text.size()
                       : box.text == text;
        });
        if (box.title != QStringLiteral("通知") || !isKnown)
            return wrong(QStringLiteral("unexpected box %1: %2").arg(box.title, box.text));
    }
    return {Outcome::Refused, boxes.texts().join(QStringLiteral(" | "))};
}

// Checks the files an operation reported as saved; a file that no longer reads is a wrong result.
Outcome savedAs(const std::function<QString()> &check) {
    try {
        return agreed(check());
    } catch (const StoreError &e) {
        return wrong(QStringLiteral("reported as saved, but: ") + e.reason());
    }
}

// A folder to tag: the two files the sound store tags and a subfolder it does not.
struct Entries {
    QTemporaryDir dir;
    Entries() {
        for (const char *name : {"x.txt", "y.txt"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot make the folder to tag");
        }
        if (!QDir(dir.path()).mkdir(QStringLiteral("q")))
            qFatal("cannot make the folder to tag");
    }
    QString path() const { return dir.path(); }
};

// Opens the folder window from the main window and chooses the folder in its chooser, which
// rebuilds the table.
edit_window *openFolder(Windows &w, const Entries &entries) {
    gui::click(w.main.pushButton_2);
    auto *window = qobject_cast<edit_window *>(w.main.form.get());
    if (!window || !QTest::qWaitForWindowExposed(window))
        return nullptr;
    const QString folder = entries.path();
    w.boxes.handleNextDialog([folder](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        if (!chooser) {
            modal->close();
            return;
        }
        chooser->setDirectory(folder);
        static_cast<QDialog *>(chooser)->accept(); // QFileDialog hides it
    });
    gui::click(window->pushButton);
    return window;
}

// The table after the rebuild. One that cannot use the store says nothing: every cell stays empty.
Outcome rebuilt(const Windows &w, const edit_window &window, const Entries &entries) {
    if (w.boxes.count() != 0)
        return wrong(QStringLiteral("the rebuild gave notices: ") + w.boxes.texts().join('|'));
    const QStringList tagged = gui::columnTexts(window.tableWidget, 0);
    const QStringList untagged = gui::columnTexts(window.tableWidget, 1);
    const QString listed = differs("folder", window.label_2->text(), entries.path()) +
                           differs("rows", window.tableWidget->rowCount(), 3);
    if (!listed.isEmpty())
        return wrong(listed);
    if ((tagged + untagged).join(QString()).isEmpty())
        return {Outcome::Refused, QStringLiteral("every cell left empty")};
    return agreed(differs("tagged", tagged, QStringList{"x.txt", "y.txt", ""}) +
                  differs("untagged", untagged, QStringList{"q", "", ""}));
}

// Opens the file tag editor from the folder window for y.txt: clicks its entry, when the table
// shows it, and presses 编辑.
Outcome openEditor(Windows &w, const Entries &entries, edit_file_window *&editor) {
    edit_window *window = openFolder(w, entries);
    if (!window)
        return wrong(QStringLiteral("no folder window"));
    if (w.boxes.count() != 0)
        return wrong(QStringLiteral("the rebuild gave notices: ") + w.boxes.texts().join('|'));
    const QList<QTableWidgetItem *> entry =
        window->tableWidget->findItems(QStringLiteral("y.txt"), Qt::MatchExactly);
    if (!entry.isEmpty())
        gui::clickCell(window->tableWidget, entry.first()->row(), entry.first()->column());
    gui::click(window->pushButton_2);
    editor = qobject_cast<edit_file_window *>(window->form.get());
    if (!editor || !editor->isVisible()) {
        editor = nullptr;
        return refusal(w.boxes, {QStringLiteral("未查询到数据！请先自定义标签！"),
                                 QStringLiteral("出错了！如果没自定义标签请先自定义标签！"),
                                 QStringLiteral("请选择要编辑的文件哟！")});
    }
    if (w.boxes.count() != 0)
        return wrong(QStringLiteral("the editor opened with notices: ") +
                     w.boxes.texts().join('|'));
    return agreed(differs("file", editor->label->text(), QStringLiteral("y.txt")) +
                  differs("folder", editor->label_4, entries.path()) +
                  differs("tags", gui::columnTexts(editor->tableWidget), QStringList{"a", "b"}));
}

// What the search window's reads refused with, if anything.
Outcome searchNotices(const Windows &w) {
    return w.boxes.count() == 0 ? Outcome()
                                : refusal(w.boxes, {QStringLiteral("无法读取标签数据：")});
}

// Opens the search window from the main window, in file-name mode with the published names.
// Runs the steps in turn and stops at the first one that does not work.
Outcome inTurn(std::initializer_list<std::function<Outcome()>> steps) {
    for (const auto &step : steps) {
        const Outcome outcome = step();
        if (outcome.kind != Outcome::Worked)
            return outcome;
    }
    return Outcome();
}

Outcome openSearch(Windows &w, search_window *&window) {
    gui::click(w.main.pushButton);
    window = qobject_cast<search_window *>(w.main.form.get());
    if (!window)
        return refusal(w.boxes, {QStringLiteral("请先自定义标签！")});
    if (w.boxes.count() != 0 || !QTest::qWaitForWindowExposed(window))
        return wrong(QStringLiteral("the window opened with notices: ") +
                     w.boxes.texts().join('|'));
    return agreed(
        differs("names", gui::itemTexts(window->listWidget), QStringList{"x.txt", "y.txt"}));
}

// Opens the search window and enters tag mode: the tags a and b listed.
Outcome enterTagMode(Windows &w, search_window *&window) {
    return inTurn({
        [&] { return openSearch(w, window); },
        [&] {
            gui::click(window->pushButton_2);
            return searchNotices(w);
        },
        [&] {
            return agreed(
                differs("tags", gui::itemTexts(window->listWidget), QStringList{"a", "b"}));
        },
    });
}

// Enters tag mode, clicks the tag a and runs the search.
Outcome searchForA(Windows &w, search_window *&window) {
    return inTurn({
        [&] { return enterTagMode(w, window); },
        [&] {
            gui::clickItem(window->listWidget, 0);
            return searchNotices(w);
        },
        [&] {
            gui::click(window->pushButton_3);
            return searchNotices(w);
        },
        [&] {
            return agreed(
                differs("selected", gui::itemTexts(window->listWidget_2), QStringList{"a"}) +
                differs("found", gui::columnTexts(window->tableWidget),
                        QStringList{"x.txt", "y.txt"}));
        },
    });
}

// The open-path dialog the search window opened, with the stored path of y.txt; a double-click
// that cannot find the path gives a notice instead.
Outcome openedPath(const Windows &w, const search_window &window, const QStringList &notices) {
    auto *dialog = qobject_cast<openfile_window *>(window.form.get());
    if (w.boxes.count() != 0 || !dialog)
        return refusal(w.boxes, notices);
    if (!dialog->isVisible())
        return wrong(QStringLiteral("the open-path dialog is hidden"));
    return agreed(differs("path", dialog->lineEdit->text(),
                          QDir::toNativeSeparators(QStringLiteral("/d/y.txt"))));
}

const QList<Operation> &operations() {
    static const QList<Operation> list = [] {
        QList<Operation> ops;
        ops << rule("read_data", DataFile, [] {
            JsonData::read_data();
            return QString();
        });
        ops << rule("read_path", PathFile, [] {
            JsonData::read_path();
            return QString();
        });
        ops << rule("storedTags", DataFile, [] {
            return differs("tags", storedTags(JsonData::read_data()), QStringList{"a", "b"});
        });
        ops << rule("saveTagList", DataFile, [] {
            JsonValue doc = JsonData::read_data();
            saveTagList(doc, {QStringLiteral("b")});
            const JsonValue again = parseJson(storeText(doc));
            return differs("tags", storedTags(again), QStringList{"b"}) +
                   differs("files with a", filesWithTags(again, {QStringLiteral("a")}),
                           QStringList());
        });
        // As the tag list dialog saves an unchanged list: no tag is removed.
        ops << rule("saveTagList, nothing removed", DataFile, [] {
            JsonValue doc = JsonData::read_data();
            saveTagList(doc, {QStringLiteral("b"), QStringLiteral("a")});
            const JsonValue again = parseJson(storeText(doc));
            return differs("tags", storedTags(again), QStringList{"b", "a"}) +
                   differs("same as written", int(again == doc), 1);
        });
        ops << rule("publishedNames", DataFile, [] {
            return differs("names", publishedNames(JsonData::read_data()),
                           QStringList{"x.txt", "y.txt"});
        });
        ops << rule("fileTags", DataFile, [] {
            return differs("tags of y.txt", fileTags(JsonData::read_data(), "y.txt"),
                           QStringList{"b", "a"});
        });
        ops << rule("filesWithTags", DataFile, [] {
            return differs("files with a", filesWithTags(JsonData::read_data(), {"a"}),
                           QStringList{"x.txt", "y.txt"});
        });
        ops << rule("storedPath", PathFile, [] {
            return differs("path of y.txt", storedPath(JsonData::read_path(), "y.txt"),
                           QStringLiteral("/d/y.txt"));
        });
        ops << rule("publishFiles", DataFile, [] {
            JsonValue doc = JsonData::read_data();
            publishFiles(doc);
            const JsonValue again = parseJson(storeText(doc));
            const jsonq::JsonObject &root = again.object();
            const jsonq::JsonArray &a =
                root.value(QStringLiteral("mark"))->object().value(QStringLiteral("a"))->array();
            return differs("names", namesIn(again), QStringList{"x.txt", "y.txt"}) +
                   differs("entries of a", int(a.size()), 3);
        });
        ops << rule("setFileTags", DataFile, [] {
            JsonValue doc = JsonData::read_data();
            setFileTags(doc, "z.txt", {"b"});
            return differs("tags of z.txt", fileTags(parseJson(storeText(doc)), "z.txt"),
                           QStringList{"b"});
        });
        ops << rule("splitListing", DataFile, [] {
            const FolderSplit split = splitListing(JsonData::read_data(), {"y.txt", "q", "x.txt"});
            return differs("tagged", split.tagged, QStringList{"x.txt", "y.txt"}) +
                   differs("untagged", split.untagged, QStringList{"q"});
        });
        ops << rule("recordPath", PathFile, [] {
            JsonValue doc = JsonData::read_path();
            recordPath(doc, "z.txt", "/e");
            return differs("path of z.txt", storedPath(parseJson(storeText(doc)), "z.txt"),
                           QStringLiteral("/e/z.txt"));
        });

        // The windows, driven from the main window as a user would. What they show on a sound
        // store is tested with each window; here they only have to work, or refuse with a
        // notice where one of the store rules they use refuses.
        ops << Operation{QStringLiteral("tag list dialog: open"), DataFile,
                         QStringList{"storedTags"}, false, [] {
                             Windows w;
                             add_window *dialog = nullptr;
                             return openTagList(w, dialog);
                         }};
        ops << Operation{QStringLiteral("tag list dialog: save"), DataFile,
                         QStringList{"saveTagList, nothing removed"}, true, [] {
                             Windows w;
                             add_window *dialog = nullptr;
                             const Outcome opened = openTagList(w, dialog);
                             if (opened.kind != Outcome::Worked)
                                 return opened;
                             gui::click(dialog->pushButton_4);
                             if (w.boxes.count() != 1)
                                 return wrong(QStringLiteral("%1 boxes").arg(w.boxes.count()));
                             if (w.boxes.last().text != QStringLiteral("保存完成！"))
                                 return Outcome{Outcome::Refused, w.boxes.last().text};
                             return savedAs([] {
                                 return differs("saved", storedTags(JsonData::read_data()),
                                                QStringList{"b", "a"});
                             });
                         }};

        // Reading and writing the whole 200 MB store is tested by the rules, the tag list
        // dialog and the two saves below; the other window operations skip it to keep the run
        // short.
        ops << Operation{QStringLiteral("folder window: rebuild"),
                         DataFile,
                         QStringList{"splitListing"},
                         false,
                         [] {
                             Entries entries;
                             Windows w;
                             const edit_window *window = openFolder(w, entries);
                             if (!window)
                                 return wrong(QStringLiteral("no folder window"));
                             return rebuilt(w, *window, entries);
                         },
                         false};
        ops << Operation{
            QStringLiteral("folder window: save"), DataFile, QStringList{"publishFiles"}, true, [] {
                Entries entries;
                Windows w;
                edit_window *window = openFolder(w, entries);
                if (!window || w.boxes.count() != 0)
                    return wrong(QStringLiteral("no folder window, or notices: ") +
                                 w.boxes.texts().join('|'));
                gui::click(window->pushButton_3);
                if (w.boxes.count() == 1 && w.boxes.last().text == QStringLiteral("数据已保存！")) {
                    if (window->isVisible())
                        return wrong(QStringLiteral("saved, but the window stays"));
                    return savedAs([] {
                        return differs("names", namesIn(JsonData::read_data()),
                                       QStringList{"x.txt", "y.txt"});
                    });
                }
                // A refused Save keeps the window for another try.
                if (!window->isVisible())
                    return wrong(QStringLiteral("the window closed on ") +
                                 w.boxes.texts().join('|'));
                return refusal(w.boxes, {QStringLiteral("保存失败，数据没有保存：")});
            }};
        ops << Operation{QStringLiteral("file tag editor: open"),
                         DataFile,
                         QStringList{"splitListing", "storedTags"},
                         false,
                         [] {
                             Entries entries;
                             Windows w;
                             edit_file_window *editor = nullptr;
                             return openEditor(w, entries, editor);
                         },
                         false};
        ops << Operation{
            QStringLiteral("file tag editor: OK"), DataFile | PathFile,
            QStringList{"splitListing", "storedTags", "setFileTags", "recordPath"}, true, [] {
                Entries entries;
                Windows w;
                edit_file_window *editor = nullptr;
                const Outcome opened = openEditor(w, entries, editor);
                if (opened.kind != Outcome::Worked)
                    return opened;
                gui::doubleClickCell(editor->tableWidget, 1, 0);
                if (w.boxes.count() != 0)
                    return wrong(QStringLiteral("choosing b gave ") + w.boxes.texts().join('|'));
                gui::click(editor->pushButton_2);
                if (w.boxes.count() == 1 && w.boxes.last().text == QStringLiteral("保存完毕！")) {
                    if (editor->isVisible())
                        return wrong(QStringLiteral("saved, but the editor stays"));
                    const QString path = entries.path() + QStringLiteral("/y.txt");
                    return savedAs([path] {
                        return differs("tags of y.txt", fileTags(JsonData::read_data(), "y.txt"),
                                       QStringList{"b"}) +
                               differs("path of y.txt", storedPath(JsonData::read_path(), "y.txt"),
                                       path);
                    });
                }
                if (!editor->isVisible())
                    return wrong(QStringLiteral("the editor closed on ") +
                                 w.boxes.texts().join('|'));
                return refusal(w.boxes, {QStringLiteral("保存失败，标签没有保存：")});
            }};
        ops << Operation{QStringLiteral("search window: open"),
                         DataFile,
                         QStringList{"publishedNames"},
                         false,
                         [] {
                             Windows w;
                             search_window *window = nullptr;
                             return inTurn({
                                 [&] { return openSearch(w, window); },
                                 [&] {
                                     // File-name mode once more, from its button.
                                     gui::click(window->pushButton);
                                     return searchNotices(w);
                                 },
                                 [&] {
                                     return agreed(differs("names again",
                                                           gui::itemTexts(window->listWidget),
                                                           QStringList{"x.txt", "y.txt"}));
                                 },
                             });
                         },
                         false};
        ops << Operation{
            QStringLiteral("search window: tag mode"),
            DataFile,
            QStringList{"publishedNames", "storedTags"},
            false,
            [] {
                Windows w;
                search_window *window = nullptr;
                return inTurn({
                    [&] { return enterTagMode(w, window); },
                    [&] { return agreed(differs("mode", window->label_8, QStringLiteral("1"))); },
                });
            },
            false};
        ops << Operation{QStringLiteral("search window: a file's tags"),
                         DataFile,
                         QStringList{"publishedNames", "fileTags"},
                         false,
                         [] {
                             Windows w;
                             search_window *window = nullptr;
                             return inTurn({
                                 [&] { return openSearch(w, window); },
                                 [&] {
                                     gui::clickItem(window->listWidget, 1);
                                     return searchNotices(w);
                                 },
                                 [&] {
                                     return agreed(differs("tags of y.txt",
                                                           gui::columnTexts(window->tableWidget),
                                                           QStringList{"b", "a"}));
                                 },
                             });
                         },
                         false};
        const QStringList searching{"publishedNames", "storedTags", "fileTags", "filesWithTags"};
        ops << Operation{QStringLiteral("search window: tag search"),
                         DataFile,
                         searching,
                         false,
                         [] {
                             Windows w;
                             search_window *window = nullptr;
                             return searchForA(w, window);
                         },
                         false};
        ops << Operation{QStringLiteral("search window: open a result"),
                         DataFile | PathFile,
                         searching + QStringList{"storedPath"},
                         false,
                         [] {
                             Windows w;
                             search_window *window = nullptr;
                             const Outcome found = searchForA(w, window);
                             if (found.kind != Outcome::Worked)
                                 return found;
                             gui::doubleClickCell(window->tableWidget, 1, 0);
                             return openedPath(w, *window, {QStringLiteral("出错了！")});
                         },
                         false};
        ops << Operation{
            QStringLiteral("open-path dialog: open the path"),
            DataFile | PathFile,
            QStringList{"publishedNames", "fileTags", "storedPath"},
            false,
            [] {
                FakeOpener opener;
                Entries entries;
                Windows w;
                search_window *window = nullptr;
                const Outcome opened = openSearch(w, window);
                if (opened.kind != Outcome::Worked)
                    return opened;
                // In file-name mode the double-click is a click (the file's tags) first.
                gui::doubleClickItem(window->listWidget, 1);
                const Outcome shown = openedPath(
                    w, *window, {QStringLiteral("无法读取标签数据："), QStringLiteral("出错了！")});
                if (shown.kind != Outcome::Worked)
                    return shown;
                // The stored path names no real file; the user puts in the real one, as the
                // dialog invites.
                auto *dialog = qobject_cast<openfile_window *>(window->form.get());
                const QString real = entries.dir.filePath(QStringLiteral("y.txt"));
                dialog->lineEdit->setFocus();
                dialog->lineEdit->selectAll();
                QTest::keyClick(dialog->lineEdit, Qt::Key_Delete);
                gui::typeText(dialog->lineEdit, real);
                gui::click(dialog->pushButton);
                if (w.boxes.count() != 0)
                    return wrong(QStringLiteral("打开 gave ") + w.boxes.texts().join('|'));
                if (!opener.waitForCalls(1))
                    return wrong(QStringLiteral("the opener was never started"));
                return agreed(differs("opener calls", int(opener.calls().size()), 1) +
                              differs("handed over", opener.calls().first(),
                                      QStringList{PathOpener::argumentFor(real)}));
            },
            false};
        return ops;
    }();
    return list;
}

struct Row {
    QString name;
    std::function<void(const TempProgramFolder &)> make;
    int unreadable;        // Reads flags: the files no operation can read
    QStringList refusedBy; // further operations (or the rules they follow) that must refuse
    bool huge = false;     // needs room on the disk
};

std::function<void(const TempProgramFolder &)> store(const QByteArray &data,
                                                     const QByteArray &paths = kPaths) {
    return [data, paths](const TempProgramFolder &folder) {
        folder.writeData(data);
        folder.writePaths(paths);
    };
}

// The sound store with the text of one member replaced (or, with an empty text, removed).
QByteArray withMember(const QByteArray &key, const QByteArray &value) {
    const QByteArray tag = "\"" + key + "\": ";
    const int start = kData.indexOf(tag);
    int end = start + tag.size();
    int depth = 0;
    do {
        const char c = kData.at(end++);
        depth += (c == '[' || c == '{') - (c == ']' || c == '}');
    } while (depth > 0);
    if (!value.isEmpty())
        return kData.left(start + tag.size()) + value + kData.mid(end);
    QByteArray out = kData.left(start) + kData.mid(end); // drop ", " on one side
    return out.replace("{, ", "{").replace(", , ", ", ").replace(", }", "}");
}

// About 200 MB: the sound store with a member nobody uses (added by hand) holding a long text.
void writeHugeStore(const TempProgramFolder &folder) {
    QFile file(folder.filePath(QStringLiteral("data.json")));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the huge store");
    file.write(kData.left(kData.size() - 1) + ", \"note\": \"");
    const QByteArray chunk(1 << 20, 'x');
    for (int i = 0; i < 200; ++i)
        file.write(chunk);
    file.write("\"}");
    file.close();
    folder.writePaths(kPaths);
}

const QList<Row> &rows() {
    static const QList<Row> list = [] {
        const QStringList shapeOfFile{"saveTagList",  "fileTags",    "filesWithTags",
                                      "publishFiles", "setFileTags", "splitListing"};
        QList<Row> r;
        r << Row{"sound store", store(kData), 0, {}};
        r << Row{"data.json missing",
                 [](const TempProgramFolder &f) { f.writePaths(kPaths); },
                 DataFile,
                 {}};
        r << Row{"data.json a folder",
                 [](const TempProgramFolder &f) {
                     QDir(f.path()).mkdir(QStringLiteral("data.json"));
                     f.writePaths(kPaths);
                 },
                 DataFile,
                 {}};
        r << Row{"byte-order mark", store("\xef\xbb\xbf" + kData), DataFile, {}};
        r << Row{"invalid UTF-8 in a tag",
                 store(withMember("mark_all", "[\"a\", \"b\xff\"]")),
                 DataFile,
                 {}};
        r << Row{"Latin-1 file name",
                 store(withMember("file_all", "[\"x.txt\", \"\xe9.txt\"]")),
                 DataFile,
                 {}};
        r << Row{
            "UTF-8 surrogate", store(withMember("mark_all", "[\"\xed\xa0\x80\"]")), DataFile, {}};
        r << Row{"truncated", store(kData.left(kData.size() / 2)), DataFile, {}};
        r << Row{"last brace missing", store(kData.chopped(1)), DataFile, {}};
        r << Row{"empty file", store(""), DataFile, {}};
        r << Row{"blank file", store(" \r\n\t\n"), DataFile, {}};
        r << Row{"nested 100000 deep",
                 store(QByteArray(100000, '[') + QByteArray(100000, ']')),
                 DataFile,
                 {}};
        r << Row{"1e400 kept as it is",
                 store(withMember("file_all", "[\"x.txt\", \"y.txt\", 1e400]")),
                 0,
                 {"publishedNames"}};
        r << Row{"two documents", store(kData + " " + kData), DataFile, {}};
        r << Row{"the document an array", store("[]"), 0,
                 QStringList{"storedTags", "saveTagList, nothing removed", "publishedNames",
                             "fileTags", "filesWithTags", "publishFiles"} +
                     shapeOfFile};
        const QStringList shapeOfTags{"storedTags", "saveTagList", "saveTagList, nothing removed"};
        r << Row{"mark_all a number", store(withMember("mark_all", "5")), 0, shapeOfTags};
        r << Row{"mark_all missing", store(withMember("mark_all", "")), 0, shapeOfTags};
        r << Row{"mark_all holding a number and an object",
                 store(withMember("mark_all", "[\"a\", 1, {\"b\": []}]")), 0, shapeOfTags};
        r << Row{"file an array", store(withMember("file", "[]")), 0, shapeOfFile};
        r << Row{"file missing", store(withMember("file", "")), 0, shapeOfFile};
        r << Row{"a file's tags a text",
                 store(withMember("file", R"({"x.txt": "a", "y.txt": ["b", "a"]})")),
                 0,
                 {"saveTagList", "filesWithTags", "publishFiles"}};
        // Elements that are no tags are skipped wherever tags are read.
        r << Row{
            "file lists holding numbers and objects",
            store(withMember("file", R"({"x.txt": ["a", 1, {}], "y.txt": ["b", null, "a", []]})")),
            0,
            {}};
        r << Row{"mark missing", store(withMember("mark", "")), 0, {"saveTagList", "publishFiles"}};
        r << Row{
            "mark an array", store(withMember("mark", "[]")), 0, {"saveTagList", "publishFiles"}};
        r << Row{"a used tag's mark entry a text",
                 store(withMember("mark", R"({"a": "x.txt"})")),
                 0,
                 {"publishFiles"}};
        r << Row{"file_all a text",
                 store(withMember("file_all", "\"x.txt\"")),
                 0,
                 {"publishedNames", "publishFiles"}};
        r << Row{"file_all holding a number",
                 store(withMember("file_all", "[\"x.txt\", 2]")),
                 0,
                 {"publishedNames"}};
        r << Row{"mark_all given twice, the last one sound",
                 store(R"({"mark_all": 5, )" + kData.mid(1)),
                 0,
                 {}};
        r << Row{"path.json missing",
                 [](const TempProgramFolder &f) { f.writeData(kData); },
                 PathFile,
                 {}};
        r << Row{"path.json broken", store(kData, kPaths.chopped(1)), PathFile, {}};
        r << Row{
            "path.json an array", store(kData, "[\"/d/y.txt\"]"), 0, {"storedPath", "recordPath"}};
        r << Row{"a path a number", store(kData, R"({"x.txt": 5, "y.txt": "/d/y.txt"})"), 0, {}};
        Row huge{"200 MB", writeHugeStore, 0, {}};
        huge.huge = true;
        r << huge;
        return r;
    }();
    return list;
}

// What a file holds, exact enough to tell any change, read a megabyte at a time so that the 200 MB
// store is never held in memory; nothing when there is no file.
std::optional<Fingerprint> contents(const QString &path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    FingerprintBuilder fingerprint;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (qint64 n; (n = file.read(buffer.data(), buffer.size())) > 0;)
        fingerprint.add(std::string_view(buffer.constData(), static_cast<std::size_t>(n)));
    return fingerprint.finish();
}

// One row of the table for each damaged store (the 200 MB one, or all the others) and operation.
void addRows(bool huge) {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("operation");
    for (int r = 0; r < rows().size(); ++r)
        for (int o = 0; o < operations().size(); ++o)
            if (rows()[r].huge == huge && (!huge || operations()[o].hugeToo))
                QTest::newRow(
                    qPrintable(rows()[r].name + QStringLiteral(" / ") + operations()[o].name))
                    << r << o;
}

} // namespace

// The 200 MB rows take most of the time: CTest runs them as a test of their own (`hugeStore`),
// beside the others (`damagedStore`).
class BadFilesTest : public QObject {
    Q_OBJECT
private slots:
    void damagedStore_data() { addRows(false); }
    void damagedStore() { runRow(); }
    void hugeStore_data() { addRows(true); }
    void hugeStore() { runRow(); }

private:
    void runRow();
};

void BadFilesTest::runRow() {
    QFETCH(int, row);
    QFETCH(int, operation);
    const Row &damage = rows()[row];
    const Operation &op = operations()[operation];
    if (damage.huge && QStorageInfo(QDir::tempPath()).bytesAvailable() < 2LL * 1024 * 1024 * 1024)
        QSKIP("less than 2 GB free for the temporary files");

    TempProgramFolder folder;
    damage.make(folder);
    const QString dataPath = folder.filePath(QStringLiteral("data.json"));
    const QString pathPath = folder.filePath(QStringLiteral("path.json"));
    const std::optional<Fingerprint> dataBefore = contents(dataPath);
    const std::optional<Fingerprint> pathsBefore = contents(pathPath);

    const bool refuses =
        (op.reads & damage.unreadable) || damage.refusedBy.contains(op.name) ||
        std::any_of(op.follows.begin(), op.follows.end(),
                    [&damage](const QString &rule) { return damage.refusedBy.contains(rule); });
    Outcome outcome;
    try {
        outcome = op.run();
    } catch (const std::exception &e) {
        outcome =
            wrong(QStringLiteral("an exception escaped: ") + QString::fromLocal8Bit(e.what()));
    }

    QVERIFY2(outcome.kind != Outcome::Wrong, qPrintable(outcome.detail));
    if (refuses) {
        QVERIFY2(outcome.kind == Outcome::Refused, "worked where it must refuse");
        QVERIFY(!outcome.detail.isEmpty());
    } else {
        QVERIFY2(outcome.kind == Outcome::Worked, qPrintable("refused: " + outcome.detail));
    }
    if (refuses || !op.writes) {
        QVERIFY2(contents(dataPath) == dataBefore, "data.json changed");
        QVERIFY2(contents(pathPath) == pathsBefore, "path.json changed");
    }
    // Nothing is left beside the data files, and a missing file is not created.
    QStringList expected;
    if (dataBefore || QFileInfo(dataPath).isDir())
        expected << QStringLiteral("data.json");
    if (pathsBefore)
        expected << QStringLiteral("path.json");
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             expected);
}

QTEST_MAIN(BadFilesTest)
#include "tst_bad_files.moc"
