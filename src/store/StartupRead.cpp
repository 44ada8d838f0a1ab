#include "store/StartupRead.h"

#include "store/BackgroundJob.h"
#include "store/CachedDocument.h"
#include "store/JsonData.h"
#include "store/StoreError.h"
#include "json/JsonParser.h"

#include <memory>
#include <mutex>
#include <utility>

using namespace tagstore;
using jsonq::ParseOptions;
using jsonq::StringHandOver;

namespace {
// The strings of the tag document's start-up parse, for the path document's parse after it; set
// by begin(), let go by ensure() once the path document's parse has them or will not come.
std::shared_ptr<StringHandOver> &namesForThePaths() {
    static std::shared_ptr<StringHandOver> names;
    return names;
}

ParseOptions parseOptions(bool forTheTags) {
    ParseOptions options;
    if (forTheTags) {
        options.keepStrings = namesForThePaths();
        // The first window opened mostly lists names and looks none up: `file` is indexed when
        // first asked, not while that window waits for the parse.
        options.indexKeys = false;
    } else {
        // Read second and first asked for later, the path document is parsed on one core,
        // leaving the other to the first window being filled meanwhile.
        options.oneThread = true;
        options.shareStrings = namesForThePaths();
    }
    return options;
}
} // namespace

void StartupRead::readInBackground(const QString &file, bool forTheTags) {
    const std::shared_ptr<CachedDocument> doc = CachedDocument::of(file);
    if (doc->loading_)
        return;
    doc->loading_ = std::make_unique<BackgroundJob<CachedDocument::Loaded>>(
        [file, options = parseOptions(forTheTags)] {
            try {
                // The tag file is asked for before the toolkit starts, so it mostly goes first,
                // with the core the toolkit leaves to itself.
                const std::lock_guard<std::mutex> turn(CachedDocument::parseTurn());
                const CachedDocument::Stamp stamp = CachedDocument::Stamp::of(file);
                CachedDocument::Loaded loaded =
                    CachedDocument::parseAndFingerprint(file, JsonData::readBytes(file), options);
                loaded.stamp = stamp;
                return loaded;
            } catch (const StoreError &e) {
                CachedDocument::Loaded loaded;
                loaded.failure = e;
                return loaded;
            } catch (...) {
                // Out of memory, say: the next read() reads again and reports it.
                return CachedDocument::Loaded();
            }
        });
}

void StartupRead::begin(const QString &tagFile) {
    namesForThePaths() = std::make_shared<StringHandOver>();
    readInBackground(tagFile, true);
}

void StartupRead::ensure(const QString &tagFile, const QString &pathFile, QObject *context,
                         const Ended &ended) {
    const struct {
        const QString &path;
        const std::string &empty;
        bool forTheTags;
    } files[] = {{tagFile, JsonData::emptyTagDocument(), true},
                 {pathFile, JsonData::emptyPathDocument(), false}};
    for (const auto &file : files) {
        const std::shared_ptr<CachedDocument> doc = CachedDocument::of(file.path);
        try {
            if (JsonData::holdsNoValue(file.path)) {
                // A read begun earlier failed on what is now replaced: nothing to tell of it.
                doc->adoptBackgroundRead();
                doc->loadFailure_.reset();
                JsonData::writeFile(file.path, file.empty);
                doc->followOutsideChanges();
                continue;
            }
        } catch (const StoreError &) {
            ended(std::current_exception());
            continue;
        }
        readInBackground(file.path, file.forTheTags);
        doc->loading_->whenDone(context, [doc, ended] {
            std::exception_ptr failure;
            try {
                doc->adoptBackgroundRead();
                if (std::exchange(doc->loadFailure_, std::nullopt))
                    doc->read();
                // The event loop has time for it now: the index of `file`, which the tag
                // document's parse left to the first lookup, is built on a worker rather than
                // while a window waits.
                doc->prepareLookupsInBackground();
            } catch (...) {
                failure = std::current_exception();
            }
            // From now on another program's change is read while the user is elsewhere.
            doc->followOutsideChanges();
            ended(failure);
        });
    }
    // Names no path parse is on its way to take are not kept.
    if (const std::shared_ptr<StringHandOver> names = std::exchange(namesForThePaths(), nullptr)) {
        if (finished(pathFile))
            names->take(); // dropped
    }
}

bool StartupRead::finished(const QString &file) {
    const std::shared_ptr<CachedDocument> doc = CachedDocument::of(file);
    return !doc->loading_ || doc->loading_->finished();
}
