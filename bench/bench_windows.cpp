// Every user operation end to end on the real windows, from the click until the window is painted,
// on generated stores of 100k and 1M tagged files with 1000 tags, with the White sheet applied as
// the program applies it and every notice answered at once. Beside them: the program's start-up
// and the first window opened after it (each a fresh process), a bare main window of the same form,
// and the simdjson read-and-parse of the same data.json as a reference. Run headless:
// QT_QPA_PLATFORM=offscreen is set when nothing else is.
#include "AutoAnswer.h"
#include "BenchStores.h"
#include "ReadAhead.h"
#include "RunBenchmarks.h"
#include "app/CommonHelper.h"
#include "rules/EntryFilter.h"
#include "store/CachedDocument.h"
#include "store/JsonData.h"
#include "store/ProgramPaths.h"
#include "windows/add_window.h"
#include "windows/edit_file_window.h"
#include "windows/edit_window.h"
#include "windows/search_window.h"
#include "windows/select_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <benchmark/benchmark.h>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#ifdef QUORVEL_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace {

QString sourceFile(const QString &name) {
    return QDir(QStringLiteral(QUORVEL_SOURCE_DIR)).filePath(name);
}

// The store of that size in a program folder with the White sheet and the icon beside it.
QString programFolderOf(int files) {
    const QString folder = folderOf(files);
    for (const QString &name :
         {QStringLiteral("Qss/qss.css"), QStringLiteral("Qss/icon/tag.ico")}) {
        const QString target = QDir(folder).filePath(name);
        if (!QFile::exists(target)) {
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(sourceFile(name), target);
        }
    }
    return folder;
}

// Points the program at the store of that size. The documents of other sizes are let go, as a
// program holds only its own store; this one is read as start-up reads it.
void useStore(int files) {
    static int current = 0;
    ProgramPaths::set(programFolderOf(files));
    if (current != files) {
        CachedDocument::releaseAll();
        current = files;
    }
    // Read as start-up reads them, and followed from then on.
    for (const QString &path : {ProgramPaths::json_path(), ProgramPaths::file_path()}) {
        const std::shared_ptr<CachedDocument> doc = CachedDocument::of(path);
        doc->read();
        doc->followOutsideChanges();
    }
}

// Rewrites the store of that size and reads it again, outside the timing, for operations that
// change it.
void resetStore(int files) {
    resetFolderOf(files);
    useStore(files);
}

// How the click follows another program's change: after the user came back to the program (the
// event loop turning until the program has read the change ahead), or at once, before it noticed.
enum class ClickAfterChange { Noticed, AtOnce };

// Another program (a sync tool, a restore from backup) rewrites both data files of that size while
// the program holds what it read or wrote last: each file gets the store as generated, or the same
// with a tag and a path of its own added, whichever it does not hold now.
void changeOutside(int files, ClickAfterChange click) {
    static std::map<int, GeneratedStore> changedStores;
    const GeneratedStore &store = storeOf(files);
    GeneratedStore &changed = changedStores[files];
    if (changed.data.empty()) {
        // "外部" added at the head of `mark_all` and of the path document.
        const std::string tag = R"("\u5916\u90e8")";
        const std::string markAll = R"({"mark_all": [)";
        changed.data = markAll + tag + ", " + store.data.substr(markAll.size());
        changed.paths = "{" + tag + R"(: "/home/user/\u5916\u90e8", )" + store.paths.substr(1);
    }
    const QDir folder(folderOf(files));
    for (const auto &[name, generated, other] :
         {std::tuple{QStringLiteral("data.json"), &store.data, &changed.data},
          std::tuple{QStringLiteral("path.json"), &store.paths, &changed.paths}}) {
        const QString path = folder.filePath(name);
        const QByteArray now = JsonData::readBytes(path);
        const std::string &text =
            std::string_view(now.constData(), std::size_t(now.size())) == *generated ? *other
                                                                                     : *generated;
        JsonData::writeFile(path, text);
    }
    if (click == ClickAfterChange::Noticed)
        waitForReadsAhead();
}

ClickAfterChange clickOf(benchmark::State &state) {
    const auto click = static_cast<ClickAfterChange>(state.range(1));
    state.SetLabel(click == ClickAfterChange::AtOnce ? "at once" : "noticed");
    return click;
}

// Lays out and paints whatever is pending, then the whole window once more.
void paintNow(QWidget *window) {
    QApplication::processEvents();
    window->repaint();
}

void finish(benchmark::State &state) {
    state.counters["peak_MiB"] = peakMemoryMiB();
}

// A main-window button pressed until the window it opens is painted; the window is closed
// outside the timing.
void openFromMain(benchmark::State &state, QPushButton *select_window::*button) {
    useStore(static_cast<int>(state.range(0)));
    select_window main;
    main.show();
    paintNow(&main);
    for (auto _ : state) {
        (main.*button)->click();
        paintNow(main.form.get());
        state.PauseTiming();
        main.form.reset();
        state.ResumeTiming();
    }
    finish(state);
}

// "查询" in the main window: the search window opens in file-name mode.
void BM_OpenSearchWindow(benchmark::State &state) {
    openFromMain(state, &select_window::pushButton);
}

// "自定义标签" in the main window.
void BM_OpenTagList(benchmark::State &state) {
    openFromMain(state, &select_window::pushButton_3);
}

// The dialog's Save without a change: the list is stored reversed, nothing is taken out.
void BM_SaveTagList(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    select_window main;
    main.show();
    for (auto _ : state) {
        state.PauseTiming();
        main.form.reset();
        resetStore(files);
        main.pushButton_3->click();
        paintNow(main.form.get());
        auto *dialog = static_cast<add_window *>(main.form.get());
        state.ResumeTiming();
        dialog->pushButton_4->click();
        paintNow(&main);
    }
    finish(state);
}

// "标签名筛选" in a search window that lists every file name.
void BM_TagModeEntry(benchmark::State &state) {
    useStore(static_cast<int>(state.range(0)));
    search_window window;
    window.show();
    for (auto _ : state) {
        state.PauseTiming();
        window.pushButton->click();
        paintNow(&window);
        state.ResumeTiming();
        window.pushButton_2->click();
        paintNow(&window);
    }
    finish(state);
}

// "开始筛选" with the first n generated tags selected (the most common ones, so the result is
// large), wherever an earlier save of the tag list put them.
void BM_TagSearch(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const int wanted = static_cast<int>(state.range(1));
    useStore(files);
    search_window window;
    window.show();
    window.pushButton_2->click();
    for (int i = 0; i < wanted; ++i)
        window.list1_clicked(
            window.listWidget->findItems(storeOf(files).tags[i], Qt::MatchExactly).value(0));
    paintNow(&window);
    for (auto _ : state) {
        window.pushButton_3->click();
        paintNow(&window);
    }
    state.counters["found"] = window.tableWidget->rowCount();
    finish(state);
}

// A click on a file name in the left list: its tags shown in the table.
void BM_ClickFileName(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    useStore(files);
    search_window window;
    window.show();
    paintNow(&window);
    QListWidgetItem *item = window.listWidget->item(files / 2);
    for (auto _ : state) {
        emit window.listWidget->itemClicked(item);
        paintNow(&window);
    }
    finish(state);
}

// The folder window on the generated store's listed folder, shown with its table built.
std::unique_ptr<edit_window> openFolderWindow(int files) {
    auto window = std::make_unique<edit_window>();
    window->label_2->setText(listedFolderOf(files));
    window->show();
    window->set_tab();
    return window;
}

// The folder window lists and splits a folder of up to 100 000 entries, replacing the rows it
// showed.
void BM_FolderRebuild(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    useStore(files);
    edit_window window;
    window.label_2->setText(listedFolderOf(files));
    window.show();
    window.set_tab();
    paintNow(&window);
    for (auto _ : state) {
        window.set_tab();
        paintNow(&window);
    }
    state.counters["entries"] = window.tableWidget->rowCount();
    finish(state);
}

// The editor opened from the folder window on a file in the middle of the store, three tags
// chosen, both painted.
edit_file_window *openEditorOnThreeTags(edit_window &window, int files) {
    window.label_8 = storeOf(files).fileNames[files / 2];
    window.pushButton_2->click();
    auto *editor = static_cast<edit_file_window *>(window.form.get());
    for (int row : {0, 5, 9})
        editor->tab1_double_clicked(editor->tableWidget->model()->index(row, 0));
    paintNow(editor);
    paintNow(&window);
    return editor;
}

// The folder window's Save, with the folder shown first as a user reaches it.
void BM_Publish(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    std::unique_ptr<edit_window> window;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        resetStore(files);
        window = openFolderWindow(files);
        paintNow(window.get());
        state.ResumeTiming();
        window->pushButton_3->click();
        QApplication::processEvents();
    }
    finish(state);
}

// The editor's OK for a file in the middle of the store, three tags chosen, opened from a folder
// window that shows the 100 000-entry folder and rebuilds it before the notice.
void BM_EditorOk(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    std::unique_ptr<edit_window> window;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        resetStore(files);
        window = openFolderWindow(files);
        edit_file_window *editor = openEditorOnThreeTags(*window, files);
        state.ResumeTiming();
        editor->pushButton_2->click();
        paintNow(window.get());
    }
    finish(state);
}

// The keys of one filter, each timed from the key press until the list is painted: the first,
// typed into the full list; one that extends the text; the Backspace that takes the list back to
// every entry; and a first key in Chinese.
struct FilterKey {
    QString before; // the filter's text before the key; null: the filter is closed
    QString key;    // the key's text; empty: Backspace
};
const FilterKey kFilterKeys[] = {
    {QString(), QStringLiteral("r")},
    {QStringLiteral("r"), QStringLiteral("e")},
    {QStringLiteral("r"), QString()},
    {QString(), QStringLiteral("报")},
};

void sendKey(QWidget *to, int key, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

// "filter, one key": the search window's own filter.
void BM_FilterOneKey(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const FilterKey &key = kFilterKeys[state.range(1)];
    useStore(files);
    search_window window;
    window.show();
    paintNow(&window);
    auto *filter = window.listWidget->findChild<QLineEdit *>(QStringLiteral("filterEdit"));
    // A long list is filled a slice at a time after the first is painted: until its last entry.
    double slowestWhole = 0;
    const auto settle = [&window] {
        for (int same = 0, count = -1; same < 3; ++same) {
            QApplication::processEvents();
            if (std::exchange(count, window.listWidget->count()) != window.listWidget->count())
                same = 0;
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        sendKey(filter, Qt::Key_Escape, QString());
        if (!key.before.isNull())
            sendKey(window.listWidget, Qt::Key_unknown, key.before);
        settle();
        paintNow(&window);
        QWidget *to = key.before.isNull() ? static_cast<QWidget *>(window.listWidget) : filter;
        QElapsedTimer whole;
        whole.start();
        state.ResumeTiming();
        if (key.key.isEmpty())
            sendKey(to, Qt::Key_Backspace, QString());
        else
            sendKey(to, Qt::Key_unknown, key.key);
        paintNow(&window);
        state.PauseTiming();
        settle();
        slowestWhole = std::max(slowestWhole, double(whole.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    state.counters["shown"] = window.listWidget->count();
    state.counters["whole_ms"] = slowestWhole;
    finish(state);
}

// The same keys through other ways of filtering, for comparison, each looking through the entries
// on one thread (the window looks through a long list in slices at once): the hidden state of
// every row that changes set (0); the same, looking again only at the entries shown when the text
// extends the last (1); the list refilled with the entries shown, each text from the start (2);
// the same, narrowing as (1) does (3), the way the window takes; a list view of the same size in
// the list's place, showing the list's model through a filtering proxy, as a QListWidget takes no
// other model (4; at 100k only, where the Backspace back to every entry takes over two seconds).
enum class FilterWay { HideRows, HideRowsNarrowing, Refill, RefillNarrowing, ProxyModel };

class ContainsProxy : public QSortFilterProxyModel {
public:
    void setText(const QString &text) {
        text_ = text;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
        return tagstore::entryShown(sourceModel()->index(row, 0, parent).data().toString(), text_);
    }

private:
    QString text_;
};

class OtherFilter {
public:
    OtherFilter(search_window *window, FilterWay way) : list_(window->listWidget), way_(way) {
        entries_.reserve(list_->count());
        for (int row = 0; row < list_->count(); ++row)
            entries_ << list_->item(row)->text();
        shown_ = tagstore::shownRows(entries_, QString());
        if (way == FilterWay::ProxyModel) {
            proxy_.setSourceModel(list_->model());
            view_ = std::make_unique<QListView>(list_->parentWidget());
            view_->setUniformItemSizes(true);
            view_->setLayoutMode(QListView::Batched);
            view_->setBatchSize(4096);
            view_->setModel(&proxy_);
            view_->setGeometry(list_->geometry());
            list_->hide();
            view_->show();
        }
    }

    int shown() const { return static_cast<int>(shown_.size()); }

    void set(const QString &text) {
        const bool narrowing =
            (way_ == FilterWay::HideRowsNarrowing || way_ == FilterWay::RefillNarrowing) &&
            tagstore::narrows(text, text_);
        QList<int> next = narrowing ? tagstore::shownRowsAmong(entries_, shown_, text)
                                    : tagstore::shownRows(entries_, text);
        switch (way_) {
        case FilterWay::HideRows:
        case FilterWay::HideRowsNarrowing:
            hideRows(next);
            break;
        case FilterWay::Refill:
        case FilterWay::RefillNarrowing: {
            QStringList texts;
            texts.reserve(next.size());
            for (int row : next)
                texts << entries_.at(row);
            list_->clear();
            list_->addItems(texts);
            break;
        }
        case FilterWay::ProxyModel:
            proxy_.setText(text);
            break;
        }
        shown_ = std::move(next);
        text_ = text;
    }

private:
    // Only the rows that change, found by walking both ascending lists.
    void hideRows(const QList<int> &next) {
        const int wasCount = static_cast<int>(shown_.size());
        const int nowCount = static_cast<int>(next.size());
        int a = 0;
        int b = 0;
        while (a < wasCount || b < nowCount) {
            const int was = a < wasCount ? shown_.at(a) : INT_MAX;
            const int now = b < nowCount ? next.at(b) : INT_MAX;
            if (was == now) {
                ++a;
                ++b;
            } else if (was < now) {
                list_->setRowHidden(was, true);
                ++a;
            } else {
                list_->setRowHidden(now, false);
                ++b;
            }
        }
    }

    QListWidget *list_;
    FilterWay way_;
    QStringList entries_;
    QString text_;
    QList<int> shown_;
    ContainsProxy proxy_;
    std::unique_ptr<QListView> view_;
};

void BM_FilterOtherWay(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const auto way = static_cast<FilterWay>(state.range(1));
    const FilterKey &key = kFilterKeys[state.range(2)];
    const QString before = key.before.isNull() ? QString() : key.before;
    const QString after = key.key.isEmpty() ? before.chopped(1) : before + key.key;
    useStore(files);
    search_window window;
    window.show();
    paintNow(&window);
    OtherFilter filter(&window, way);
    for (auto _ : state) {
        state.PauseTiming();
        filter.set(before);
        paintNow(&window);
        state.ResumeTiming();
        filter.set(after);
        paintNow(&window);
    }
    state.counters["shown"] = filter.shown();
    finish(state);
}

// The tag list dialog's Save right after another program rewrote the data files: the dialog is open
// on what the program read, the files changed under it.
void BM_SaveTagListAfterOutsideChange(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const ClickAfterChange click = clickOf(state);
    useStore(files);
    select_window main;
    main.show();
    for (auto _ : state) {
        state.PauseTiming();
        main.form.reset();
        main.pushButton_3->click();
        paintNow(main.form.get());
        auto *dialog = static_cast<add_window *>(main.form.get());
        changeOutside(files, click);
        state.ResumeTiming();
        dialog->pushButton_4->click();
        paintNow(&main);
    }
    finish(state);
}

// Publish right after another program rewrote the data files, the folder shown before.
void BM_PublishAfterOutsideChange(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const ClickAfterChange click = clickOf(state);
    useStore(files);
    std::unique_ptr<edit_window> window;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        window = openFolderWindow(files);
        paintNow(window.get());
        changeOutside(files, click);
        state.ResumeTiming();
        window->pushButton_3->click();
        QApplication::processEvents();
    }
    finish(state);
}

// The editor's OK right after another program rewrote both data files, the editor and the folder
// window open on what the program read; the OK re-reads both files and rebuilds the folder window.
void BM_EditorOkAfterOutsideChange(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const ClickAfterChange click = clickOf(state);
    useStore(files);
    std::unique_ptr<edit_window> window;
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        window = openFolderWindow(files);
        edit_file_window *editor = openEditorOnThreeTags(*window, files);
        changeOutside(files, click);
        state.ResumeTiming();
        editor->pushButton_2->click();
        paintNow(window.get());
    }
    finish(state);
}

struct ProbeRun {
    double seconds = 0; // the whole process, from its start to its end
    QByteArray output;
};

// Runs startup_probe, which lies beside this program.
ProbeRun runProbe(benchmark::State &state, const QStringList &arguments) {
    QProcess probe;
    QElapsedTimer clock;
    clock.start();
    probe.start(QDir(QCoreApplication::applicationDirPath()).filePath("startup_probe"), arguments);
    if (!probe.waitForFinished(-1) || probe.exitCode() != 0)
        state.SkipWithError("startup_probe failed");
    return {static_cast<double>(clock.nsecsElapsed()) / 1e9, probe.readAllStandardOutput()};
}

// The program's start-up until the main window is painted, as a whole process (reading the data
// files included), and a bare main window of the same form.
void BM_Startup(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const QString folder = programFolderOf(files);
    for (auto _ : state)
        state.SetIterationTime(runProbe(state, {folder}).seconds);
}

void BM_BareMainWindow(benchmark::State &state) {
    const QString folder = programFolderOf(1000);
    for (auto _ : state)
        state.SetIterationTime(runProbe(state, {folder, QStringLiteral("--bare")}).seconds);
}

// The first window opened after start-up ("查询"), timed from the click inside the new process.
void BM_FirstWindowAfterStartup(benchmark::State &state) {
    const QString folder = programFolderOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const QList<QByteArray> words =
            runProbe(state, {folder, QStringLiteral("--search")}).output.trimmed().split(' ');
        if (words.size() != 2 || words[0] != "first_window_ms") {
            state.SkipWithError("startup_probe printed no time");
            break;
        }
        state.SetIterationTime(words[1].toDouble() / 1e3);
    }
}

// The first folder window rebuild after start-up, on the folder of up to 100 000 entries: the
// folder window opened at once, then the event loop left idle for the second argument's
// milliseconds (the user choosing the folder), timed from the choice inside the new process.
void BM_FirstFolderAfterStartup(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const QString folder = programFolderOf(files);
    const QString listed = listedFolderOf(files);
    for (auto _ : state) {
        const QList<QByteArray> words = runProbe(state, {folder, QStringLiteral("--folder"), listed,
                                                         QString::number(state.range(1))})
                                            .output.trimmed()
                                            .split(' ');
        if (words.size() != 2 || words[0] != "first_folder_ms") {
            state.SkipWithError("startup_probe printed no time");
            break;
        }
        state.SetIterationTime(words[1].toDouble() / 1e3);
    }
}

#ifdef QUORVEL_HAVE_SIMDJSON
// The reference: simdjson reads the same data.json and parses it into its DOM.
void BM_SimdjsonReadAndParse(benchmark::State &state) {
    const QString file = QDir(folderOf(static_cast<int>(state.range(0)))).filePath("data.json");
    const std::string path = QFile::encodeName(file).toStdString();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        if (parser.load(path).get(doc) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson failed");
            break;
        }
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(
        state.iterations() *
        static_cast<int64_t>(storeOf(static_cast<int>(state.range(0))).data.size()));
}
#endif

} // namespace

#define STORE_SIZES ->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
#ifdef QUORVEL_HAVE_SIMDJSON
BENCHMARK(BM_SimdjsonReadAndParse) STORE_SIZES;
#endif
BENCHMARK(BM_OpenSearchWindow) STORE_SIZES;
BENCHMARK(BM_OpenTagList) STORE_SIZES;
BENCHMARK(BM_SaveTagList) STORE_SIZES;
BENCHMARK(BM_TagModeEntry) STORE_SIZES;
BENCHMARK(BM_TagSearch)->ArgsProduct({{100000, 1000000}, {2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickFileName) STORE_SIZES;
BENCHMARK(BM_FilterOneKey)
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterOtherWay)
    ->Apply([](benchmark::internal::Benchmark *b) {
        for (int files : {100000, 1000000})
            for (int way = 0; way <= 4; ++way)
                for (int key = 0; key <= 2; ++key)
                    if (files == 100000 || way != int(FilterWay::ProxyModel))
                        b->Args({files, way, key});
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderRebuild) STORE_SIZES;
BENCHMARK(BM_Publish) STORE_SIZES;
BENCHMARK(BM_EditorOk) STORE_SIZES;
BENCHMARK(BM_SaveTagListAfterOutsideChange)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PublishAfterOutsideChange)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorOkAfterOutsideChange)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Startup) STORE_SIZES->UseManualTime();
BENCHMARK(BM_FirstWindowAfterStartup) STORE_SIZES->UseManualTime();
BENCHMARK(BM_FirstFolderAfterStartup)
    ->ArgsProduct({{100000, 1000000}, {3000}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform remarks on every shown dialog; the figures are all that matters here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    app.setStyleSheet(CommonHelper::readQss(sourceFile(QStringLiteral("Qss/qss.css"))));
    AutoAnswer answer;
    return runBenchmarks(argc, argv);
}
