#include "store/DirectoryListing.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <filesystem>
#include <system_error>
#else
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#endif

namespace tagstore {

#ifndef Q_OS_WIN
namespace {

// The next entry's name, skipping "." and ".."; null at the end or on a failure, which `failed`
// then tells.
const char *nextName(DIR *dir, bool &failed) {
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(dir);
        if (!entry) {
            failed = errno != 0;
            return nullptr;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            return name;
    }
}

// The rest of a large folder, read on a thread of its own: the system's listing of 100 000
// entries takes as long as making them strings and splitting them, so the two overlap. The names
// come over in batches, in the order the system gives them.
class ListingThread {
public:
    struct Batch {
        std::string bytes; // the names, each ended by a NUL
        std::size_t count = 0;
    };

    explicit ListingThread(DIR *dir) : thread_([this, dir] { run(dir); }) {}
    ~ListingThread() {
        stop_ = true;
        thread_.join();
    }
    ListingThread(const ListingThread &) = delete;
    ListingThread &operator=(const ListingThread &) = delete;

    // The next batch; false once none is left, with `failed` telling whether the listing failed.
    bool take(Batch &batch, bool &failed) {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !batches_.empty() || done_; });
        if (batches_.empty()) {
            failed = failed_;
            return false;
        }
        batch = std::move(batches_.front());
        batches_.pop_front();
        return true;
    }

private:
    static constexpr std::size_t kBatch = 2048;

    void run(DIR *dir) {
        bool failed = false;
        try {
            Batch batch;
            while (!stop_) {
                const char *name = nextName(dir, failed);
                if (name) {
                    batch.bytes.append(name, std::strlen(name) + 1);
                    ++batch.count;
                }
                if ((!name || batch.count == kBatch) && batch.count > 0) {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    batches_.push_back(std::move(batch));
                    batch = Batch();
                    ready_.notify_one();
                }
                if (!name)
                    break;
            }
        } catch (...) {
            failed = true; // out of memory: the folder is not listed to its end
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        failed_ = failed;
        done_ = true;
        ready_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Batch> batches_;
    bool done_ = false;
    bool failed_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_; // last: started once the rest is made
};

} // namespace
#endif

// Only names are read (no entry is examined), so a folder of 100 000 entries lists quickly.
std::optional<qsizetype> forEachEntry(const QString &folder,
                                      const std::function<void(QString)> &take) {
    if (folder.isEmpty())
        return std::nullopt;
    qsizetype count = 0;
#ifdef Q_OS_WIN
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder.toStdWString()), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        take(QString::fromStdWString(it->path().filename().native()));
        ++count;
    }
    if (error)
        return std::nullopt;
#else
    // Closed however the listing ends, `take` throwing included, and only once the listing thread
    // is done with it.
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(QFile::encodeName(folder).constData()),
                                                   closedir);
    if (!dir)
        return std::nullopt;
    bool failed = false;
    // Reads entries here up to `upTo` of them; true once the folder's end is reached.
    const auto readHere = [&](qsizetype upTo) {
        while (count < upTo) {
            const char *name = nextName(dir.get(), failed);
            if (!name)
                return true;
            take(QFile::decodeName(name));
            ++count;
        }
        return false;
    };
    // A small folder is read here alone; a thread is worth it only for a large one.
    constexpr qsizetype kAlone = 4096;
    std::unique_ptr<ListingThread> rest;
    if (!readHere(kAlone)) {
        try {
            rest = std::make_unique<ListingThread>(dir.get());
        } catch (const std::system_error &) {
            readHere(std::numeric_limits<qsizetype>::max()); // no thread to be had
        }
    }
    ListingThread::Batch batch;
    while (rest && rest->take(batch, failed)) {
        const char *name = batch.bytes.data();
        for (std::size_t i = 0; i < batch.count; ++i) {
            take(QFile::decodeName(name));
            ++count;
            name += std::strlen(name) + 1;
        }
    }
    if (failed)
        return std::nullopt;
#endif
    return count;
}

std::optional<QStringList> listDirectory(const QString &folder) {
    QStringList names;
    if (!forEachEntry(folder, [&names](QString name) { names.append(std::move(name)); }))
        return std::nullopt;
    return names;
}

} // namespace tagstore
