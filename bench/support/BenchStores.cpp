/*
 * Keeps generated stores and their folders in function-local statics, so a size asked for again
 * costs a lookup or a file check instead of another generation. The stores stay in memory until
 * the process exits, and the folders lie in temporary directories removed at a normal exit. The
 * maps are not locked, so calls must come from one thread at a time. The memory figures at the end
 * come from the system or from the allocator chosen at build time.
 */
#include "BenchStores.h"

#include "store/DocumentMemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#if defined(QUORVEL_JEMALLOC)
#include <cstdint>
#include <jemalloc/jemalloc.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

const GeneratedStore &storeOf(int files) {
    // Entries of a std::map never move, so a reference handed out for one size stays valid while
    // other sizes are added.
    static std::map<int, GeneratedStore> stores;
    auto it = stores.find(files);
    if (it == stores.end())
        it = stores.emplace(files, generateStore(files)).first;
    return it->second;
}

QString folderOf(int files) {
    static QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QString::number(files));
    const QString data = QDir(folder).filePath(QStringLiteral("data.json"));
    // Only the presence of data.json is tested: a store changed by a benchmark is returned as
    // changed until resetFolderOf writes it again.
    if (!QFile::exists(data)) {
        writeStore(folder, storeOf(files));
        // As the program does at its start for the store it is about to read.
        tagstore::keepFreedMemoryForReuse(
            {data, QDir(folder).filePath(QStringLiteral("path.json"))});
    }
    return folder;
}

void resetFolderOf(int files) {
    writeStore(folderOf(files), storeOf(files));
}

QString listedFolderOf(int files) {
    constexpr int kLargestFolder = 100000;
    static QTemporaryDir root;
    static std::map<int, QString> made;
    auto it = made.find(files);
    if (it != made.end())
        return it->second;
    const QString folder = QDir(root.path()).filePath(QString::number(files));
    QDir().mkpath(folder);
    const QStringList &names = storeOf(files).fileNames;
    const int entries = std::min(files, kLargestFolder);
    // For 4 files the entries are names[0], "未标记 1.txt", names[2] and "未标记 3.txt".
    for (int i = 0; i < entries; ++i) {
        const QString name =
            i % 2 == 0 && i < names.size() ? names[i] : QStringLiteral("未标记 %1.txt").arg(i);
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create a folder entry");
    }
    return made.emplace(files, folder).first->second;
}

double processStatusMiB(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps a field from matching a longer one that starts alike. From "VmHWM:  2048 kB"
    // the loop below cuts out 2048 and returns 2.0.
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

double peakMemoryMiB() {
    // The high-water mark of this process image where the system tells it: a child's resource usage
    // starts from its parent's.
    const double highWater = processStatusMiB("VmHWM");
    if (highWater >= 0)
        return highWater;
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
#else
    return 0;
#endif
}

double heapInUseMiB() {
#if defined(QUORVEL_JEMALLOC)
    // jemalloc reports from a snapshot: unless the epoch is advanced first, repeated calls would
    // keep returning the same figure.
    std::uint64_t epoch = 1;
    size_t length = sizeof epoch;
    mallctl("epoch", &epoch, &length, &epoch, length); // refreshes the statistics
    size_t allocated = 0;
    length = sizeof allocated;
    if (mallctl("stats.allocated", &allocated, &length, nullptr, 0) != 0)
        return -1;
    return double(allocated) / (1 << 20);
#elif defined(__GLIBC__)
    // Large blocks are mapped outside the heap and counted in hblkhd alone, so both fields are
    // needed.
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1 << 20);
#else
    return -1;
#endif
}
