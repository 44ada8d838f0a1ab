#include "FileTagSave.h"

#include "FileTags.h"
#include "JsonData.h"
#include "StoreError.h"

#include <future>

namespace tagstore {

FileTagSaveOutcome saveFileTags(CachedDocument &tags, CachedDocument &paths, const QString &name,
                                const QString &folder, const QStringList &chosen) {
    using Result = FileTagSaveOutcome::Result;
    try {
        CachedDocument::Edit tagEdit(tags);
        CachedDocument::Edit pathEdit(paths);
        setFileTags(tagEdit.doc(), name, chosen);
        recordPath(pathEdit.doc(), name, folder);
        // Where the tag file can be held open, it is put back, if it must be, from the file the
        // save replaces: the bytes read for the edit can go, and the new text take their memory.
        const HeldFile oldTags(tags.path());
        const bool putBackFromFile = oldTags.holds(tagEdit.before());
        if (putBackFromFile)
            tagEdit.releaseBefore();
        // The path document's text is made, written beside its file and flushed on a second
        // thread while the tag document's is. Neither replaces its file before both are on the
        // disk, so a failure up to there leaves both files as they were. (Made after the edits,
        // the future is gone, and its thread done, before an unwinding edit forgets its document.)
        // Only the tag document is ever put back.
        std::future<void> pathStaged = std::async(std::launch::async, [&pathEdit] {
            pathEdit.releaseBefore();
            pathEdit.stage(pathEdit.text());
        });
        tagEdit.stage(tagEdit.text());
        pathStaged.get();
        tagEdit.commit();
        try {
            pathEdit.commit();
        } catch (const StoreError &pathFailure) {
            // A failed write forgets the path document; the tag document's cache no longer matches
            // the bytes put back, so the next read parses them again.
            try {
                const QByteArray old = putBackFromFile ? oldTags.readAll() : QByteArray();
                JsonData::writeFile(tags.path(),
                                    putBackFromFile ? bytesView(old) : tagEdit.before());
            } catch (const StoreError &) {
                return {Result::TagsOnly, pathFailure.reason()};
            }
            return {Result::NothingSaved, pathFailure.reason()};
        }
    } catch (const StoreError &e) {
        return {Result::NothingSaved, e.reason()};
    }
    return {Result::Saved, QString()};
}

} // namespace tagstore
