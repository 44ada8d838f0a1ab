#include "store/DirectoryListing.h"

#include "json/Utf8.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <filesystem>
#include <system_error>
#else
#include "store/BackgroundJob.h"
#include "store/PartQueue.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#endif

namespace tagstore {

#ifndef Q_OS_WIN
namespace {

// How many bytes the valid UTF-8 sequence at the start of `bytes` takes; 0 when none starts there.
std::size_t validSequence(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes.front());
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    return length > 0 && length <= bytes.size() && jsonq::isValidUtf8(bytes.substr(0, length))
               ? length
               : 0;
}

// A name as the file system holds it. Each byte that is no part of valid UTF-8 becomes the lone
// surrogate U+DC80..U+DCFF, where decoding would make it U+FFFD: names that differ in such bytes
// stay apart, and none equals a stored name it does not spell.
QString decodeName(const char *name) {
    const std::string_view bytes(name);
    QString decoded = QString::fromUtf8(name, static_cast<int>(bytes.size()));
    if (!decoded.contains(QChar(QChar::ReplacementCharacter)) || jsonq::isValidUtf8(bytes))
        return decoded;
    decoded.clear();
    for (std::size_t at = 0; at < bytes.size();) {
        if (const std::size_t length = validSequence(bytes.substr(at))) {
            decoded += QString::fromUtf8(bytes.data() + at, static_cast<int>(length));
            at += length;
        } else {
            decoded += QChar(static_cast<ushort>(0xDC00u + static_cast<unsigned char>(bytes[at])));
            ++at;
        }
    }
    return decoded;
}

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

// The rest of a large folder, read by a job of its own: the system's listing of 100 000 entries
// takes as long as making them strings and splitting them, so the two overlap. The names come over
// in batches, in the order the system gives them, each name ended by a NUL.
class ListingJob {
public:
    explicit ListingJob(DIR *dir)
        : reader_([this, dir] {
              bool failed = false;
              try {
                  std::string batch;
                  std::size_t count = 0;
                  for (;;) {
                      const char *name = nextName(dir, failed);
                      if (name) {
                          batch.append(name, std::strlen(name) + 1);
                          ++count;
                      }
                      if ((!name || count == kListingBatch) && count > 0) {
                          if (!batches_.put(batch))
                              break; // the taker stopped
                          batch.clear();
                          count = 0;
                      }
                      if (!name)
                          break;
                  }
              } catch (...) {
                  failed = true; // out of memory: the folder is not listed to its end
              }
              batches_.end();
              return failed;
          }) {}
    // Stops the reader, which this waits for, if the taker stops early (an exception).
    ~ListingJob() { batches_.stop(); }
    ListingJob(const ListingJob &) = delete;
    ListingJob &operator=(const ListingJob &) = delete;

    // The next batch; false once none is left, with `failed` telling whether the listing failed.
    bool take(std::string &batch, bool &failed) {
        if (batches_.take(batch))
            return true;
        failed = reader_.take();
        return false;
    }

private:
    // Names per batch, and batches at most on their way: enough that neither side waits long.
    static constexpr std::size_t kListingBatch = 2048;
    static constexpr std::size_t kListingBuffers = 8;

    PartQueue batches_{kListingBuffers};
    tagstore::BackgroundJob<bool> reader_; // last: started once the rest is made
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
            take(decodeName(name));
            ++count;
        }
        return false;
    };
    // A small folder is read here alone; a second thread is worth it only for a large one.
    constexpr qsizetype kListedAlone = 4096;
    std::unique_ptr<ListingJob> rest;
    if (!readHere(kListedAlone))
        rest = std::make_unique<ListingJob>(dir.get());
    std::string batch;
    while (rest && rest->take(batch, failed)) {
        for (const char *name = batch.data(); name != batch.data() + batch.size();
             name += std::strlen(name) + 1) {
            take(decodeName(name));
            ++count;
        }
    }
    if (failed)
        return std::nullopt;
#endif
    return count;
}

bool isUndecodedName(const QString &name) {
#ifdef Q_OS_WIN
    Q_UNUSED(name);
    return false; // the system's own UTF-16, exactly
#else
    for (const QChar c : name)
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)
            return true; // no valid UTF-8 decodes to a lone surrogate
    return false;
#endif
}

} // namespace tagstore
