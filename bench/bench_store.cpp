// The data layer at 1k to 1M tagged files: reading, parsing and writing the two documents, and
// saving the tag list. Every argument is the number of files; the store holds 1000 tags.
#include "BenchStores.h"
#include "RunBenchmarks.h"
#include "rules/MovedFiles.h"
#include "rules/TagCounts.h"
#include "rules/TagList.h"
#include "store/CachedDocument.h"
#include "store/JsonData.h"
#include "store/TreeWalk.h"
#include "json/JsonParser.h"
#include "json/JsonWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace tagstore;
using jsonq::JsonValue;
using jsonq::parseJson;
using jsonq::storeText;

namespace {

void setCounters(benchmark::State &state, std::size_t bytes) {
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    // Peak of the whole process so far: run one size per process to read it for that size.
    state.counters["peak_MiB"] = peakMemoryMiB();
}

void BM_ParseTags(benchmark::State &state) {
    const std::string &text = storeOf(static_cast<int>(state.range(0))).data;
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(text));
    setCounters(state, text.size());
}

// The memory one parsed document holds: the heap in use with the document minus without it.
void parsedMemory(benchmark::State &state, const std::string &text) {
    double held = 0;
    for (auto _ : state) {
        const double before = heapInUseMiB();
        const auto doc = parseJson(text);
        held = heapInUseMiB() - before;
        benchmark::DoNotOptimize(&doc);
    }
    setCounters(state, text.size());
    state.counters["doc_MiB"] = held;
}

void BM_ParsedTagsMemory(benchmark::State &state) {
    parsedMemory(state, storeOf(static_cast<int>(state.range(0))).data);
}

void BM_ParsedPathsMemory(benchmark::State &state) {
    parsedMemory(state, storeOf(static_cast<int>(state.range(0))).paths);
}

void BM_ParsePaths(benchmark::State &state) {
    const std::string &text = storeOf(static_cast<int>(state.range(0))).paths;
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(text));
    setCounters(state, text.size());
}

void BM_ReadTagsFile(benchmark::State &state) {
    const QString file = QDir(folderOf(static_cast<int>(state.range(0)))).filePath("data.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonData::parseFile(file, JsonData::readBytes(file)));
    setCounters(state, storeOf(static_cast<int>(state.range(0))).data.size());
}

// A window's read of a document it parsed before and nobody changed: the file is read and compared,
// not parsed again.
void BM_CachedReadTags(benchmark::State &state) {
    CachedDocument doc(QDir(folderOf(static_cast<int>(state.range(0)))).filePath("data.json"));
    doc.read();
    for (auto _ : state)
        benchmark::DoNotOptimize(&doc.read());
    setCounters(state, storeOf(static_cast<int>(state.range(0))).data.size());
}

void BM_StoreTextTags(benchmark::State &state) {
    const std::string &text = storeOf(static_cast<int>(state.range(0))).data;
    const JsonValue doc = parseJson(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(storeText(doc));
    setCounters(state, text.size());
}

// The whole write as the windows do it: the text form, then QSaveFile into the program folder.
void BM_WriteTagsFile(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const QString file = QDir(folderOf(files)).filePath("data.json");
    const JsonValue doc = parseJson(storeOf(files).data);
    for (auto _ : state)
        JsonData::writeFile(file, storeText(doc));
    setCounters(state, storeOf(files).data.size());
}

// The tag list dialog's Save with one tag removed: read, clean every file's list, write.
void BM_SaveTagList(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const QString file = QDir(folderOf(files)).filePath("data.json");
    QStringList rows = storeOf(files).tags;
    rows.removeFirst(); // the most common tag
    for (auto _ : state) {
        state.PauseTiming();
        resetFolderOf(files);
        state.ResumeTiming();
        JsonValue doc = JsonData::parseFile(file, JsonData::readBytes(file));
        saveTagList(doc, rows);
        JsonData::writeFile(file, storeText(doc));
    }
    setCounters(state, storeOf(files).data.size());
}

// The count behind the tooltips of every tag list: one pass over `file` of a parsed document.
void BM_CountFilesPerTag(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    const JsonValue doc = parseJson(storeOf(files).data);
    for (auto _ : state)
        benchmark::DoNotOptimize(filesPerTag(doc));
    setCounters(state, storeOf(files).data.size());
}

// A tree of `entries` files in folders of 1000, and a path document naming every one of them, the
// first `moved` with a path that no longer exists.
struct MovedTree {
    QTemporaryDir dir;
    QString root;
    QString pathFile;
    std::string pathText;
};

const MovedTree &movedTreeOf(int entries, int moved) {
    static std::map<std::pair<int, int>, std::unique_ptr<MovedTree>> made;
    auto &tree = made[{entries, moved}];
    if (tree)
        return *tree;
    tree = std::make_unique<MovedTree>();
    tree->root = QDir(tree->dir.path()).filePath(QStringLiteral("tree"));
    tree->pathFile = QDir(tree->dir.path()).filePath(QStringLiteral("path.json"));
    jsonq::JsonObject paths;
    for (int i = 0; i < entries; ++i) {
        const QString folder = QStringLiteral("%1/%2").arg(tree->root).arg(i / 1000);
        if (i % 1000 == 0)
            QDir().mkpath(folder);
        const QString name = QStringLiteral("文件 %1.txt").arg(i);
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot make the benchmark's tree");
        paths.insert_or_assign(name, JsonValue(i < moved ? QStringLiteral("/gone/") + name
                                                         : folder + QLatin1Char('/') + name));
    }
    tree->pathText = storeText(JsonValue(std::move(paths)));
    return *tree;
}

// The whole search for files that moved, but for the window: the path document read, every stored
// path looked at, the tree walked, the new paths set and the document written once.
void BM_FindMovedFiles(benchmark::State &state) {
    const MovedTree &tree =
        movedTreeOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int relocated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        JsonData::writeFile(tree.pathFile, tree.pathText);
        state.ResumeTiming();
        JsonValue doc = JsonData::parseFile(tree.pathFile, JsonData::readBytes(tree.pathFile));
        const QList<StoredPath> moved = movedPaths(
            storedPaths(doc), [](const QString &path) { return QFileInfo::exists(path); });
        QSet<QString> wanted;
        for (const StoredPath &entry : moved)
            wanted.insert(entry.name);
        const auto folders = findEntriesNamed(tree.root, wanted, [](qint64) { return true; });
        relocated = relocatePaths(doc, moved, *folders).relocated;
        JsonData::writeFile(tree.pathFile, storeText(doc));
    }
    state.counters["relocated"] = relocated;
    state.counters["peak_MiB"] = peakMemoryMiB();
}

} // namespace

#define STORE_SIZES                                                                                \
    ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ParseTags) STORE_SIZES;
BENCHMARK(BM_ParsedTagsMemory) STORE_SIZES;
BENCHMARK(BM_ParsePaths) STORE_SIZES;
BENCHMARK(BM_ParsedPathsMemory) STORE_SIZES;
BENCHMARK(BM_ReadTagsFile) STORE_SIZES;
BENCHMARK(BM_CachedReadTags) STORE_SIZES;
BENCHMARK(BM_StoreTextTags) STORE_SIZES;
BENCHMARK(BM_WriteTagsFile) STORE_SIZES;
BENCHMARK(BM_SaveTagList) STORE_SIZES;
BENCHMARK(BM_CountFilesPerTag) STORE_SIZES;
BENCHMARK(BM_FindMovedFiles)->Args({100000, 10000})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    return runBenchmarks(argc, argv);
}
