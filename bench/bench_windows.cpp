// Every user operation end to end as the windows run it, on generated stores of 1k to 1M tagged
// files with 1000 tags: reading, the rule, filling the widgets and writing, notices answered at
// once. Run headless: QT_QPA_PLATFORM=offscreen is set when nothing else is.
#include "AutoAnswer.h"
#include "BenchStores.h"
#include "ProgramPaths.h"
#include "RunBenchmarks.h"
#include "add_window.h"
#include "edit_file_window.h"
#include "edit_window.h"
#include "search_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr int kLargestFolder = 100000;

void useStore(int files) {
    ProgramPaths::set(folderOf(files));
}

void finish(benchmark::State &state) {
    state.counters["peak_MiB"] = peakMemoryMiB();
}

// A folder on disk whose entries are up to kLargestFolder names: every other one tagged in the
// store, the rest unknown to it. Made once per size.
QString listedFolderOf(int files) {
    static QTemporaryDir root;
    static std::map<int, QString> made;
    auto it = made.find(files);
    if (it != made.end())
        return it->second;
    const QString folder = QDir(root.path()).filePath(QString::number(files));
    QDir().mkpath(folder);
    const QStringList &names = storeOf(files).fileNames;
    const int entries = std::min(files, kLargestFolder);
    for (int i = 0; i < entries; ++i) {
        const QString name =
            i % 2 == 0 && i < names.size() ? names[i] : QStringLiteral("未标记 %1.txt").arg(i);
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create a folder entry");
    }
    return made.emplace(files, folder).first->second;
}

void BM_OpenTagList(benchmark::State &state) {
    useStore(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        add_window window;
        window.show();
        QApplication::processEvents();
    }
    finish(state);
}

// Save without a change: the list is stored reversed, nothing is taken out.
void BM_SaveTagList(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    useStore(files);
    std::unique_ptr<add_window> window; // closed between operations, outside the timing
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        resetFolderOf(files);
        window = std::make_unique<add_window>();
        state.ResumeTiming();
        window->pushButton_4->click();
    }
    finish(state);
}

void BM_FolderRebuild(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    useStore(files);
    edit_window window;
    window.label_2->setText(listedFolderOf(files));
    window.show();
    for (auto _ : state) {
        window.set_tab();
        QApplication::processEvents();
    }
    state.counters["entries"] = window.tableWidget->rowCount();
    finish(state);
}

// Save in a folder window that has read nothing yet (state.range(1) == 0), or, as a user reaches
// it, after a folder was chosen and shown, so the window holds the store already (1).
void BM_Publish(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const bool shown = state.range(1) == 1;
    useStore(files);
    std::unique_ptr<edit_window> window; // closed between operations, outside the timing
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        resetFolderOf(files);
        window = std::make_unique<edit_window>();
        if (shown) {
            window->label_2->setText(listedFolderOf(files));
            window->set_tab();
        }
        state.ResumeTiming();
        window->pushButton_3->click();
    }
    state.SetLabel(shown ? "folder shown first" : "nothing read before");
    finish(state);
}

// The editor's OK for a file in the middle of the store, with three tags chosen.
void BM_EditorOk(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    useStore(files);
    const GeneratedStore &store = storeOf(files);
    std::unique_ptr<edit_file_window> editor; // closed between operations, outside the timing
    for (auto _ : state) {
        state.PauseTiming();
        editor.reset();
        resetFolderOf(files);
        editor = std::make_unique<edit_file_window>();
        editor->label_4 = QStringLiteral("/home/user/资料");
        editor->label->setText(store.fileNames[files / 2]);
        editor->label_5 =
            QStringLiteral(",%1,%2,%3").arg(store.tags[0], store.tags[5], store.tags[9]);
        state.ResumeTiming();
        editor->pushButton_2->click();
    }
    finish(state);
}

// The search window's two mode buttons: the left list refilled from `file_all` or `mark_all`.
void BM_SearchModeEntry(benchmark::State &state) {
    useStore(static_cast<int>(state.range(0)));
    search_window window;
    window.show();
    QPushButton *button = state.range(1) == 0 ? window.pushButton : window.pushButton_2;
    for (auto _ : state) {
        button->click();
        QApplication::processEvents();
    }
    state.SetLabel(state.range(1) == 0 ? "file names" : "tags");
    finish(state);
}

// A click on a file name in the left list: its tags shown in the table.
void BM_ClickFileName(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    useStore(files);
    search_window window;
    window.show();
    QListWidgetItem *item = window.listWidget->item(files / 2);
    for (auto _ : state) {
        window.list1_clicked(item);
        QApplication::processEvents();
    }
    finish(state);
}

// A tag search with the first n stored tags selected (the most common ones, so the result is
// large).
void BM_TagSearch(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const int wanted = static_cast<int>(state.range(1));
    useStore(files);
    search_window window;
    window.show();
    window.pushButton_2->click();
    for (int i = 0; i < wanted; ++i)
        window.listWidget_2->addItem(storeOf(files).tags[i]);
    for (auto _ : state) {
        window.start_search();
        QApplication::processEvents();
    }
    state.counters["found"] = window.tableWidget->rowCount();
    finish(state);
}

} // namespace

#define STORE_SIZES                                                                                \
    ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_OpenTagList) STORE_SIZES;
BENCHMARK(BM_SaveTagList) STORE_SIZES;
BENCHMARK(BM_FolderRebuild) STORE_SIZES;
BENCHMARK(BM_Publish)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorOk) STORE_SIZES;
BENCHMARK(BM_SearchModeEntry)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickFileName) STORE_SIZES;
BENCHMARK(BM_TagSearch)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {2, 3}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform remarks on every shown dialog; the figures are all that matters here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    AutoAnswer answer;
    return runBenchmarks(argc, argv);
}
