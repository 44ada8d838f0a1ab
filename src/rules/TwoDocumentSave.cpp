#include "rules/TwoDocumentSave.h"

#include "rules/FileTags.h"
#include "store/BackgroundJob.h"
#include "store/FileSnapshot.h"
#include "store/JsonData.h"
#include "store/StoreError.h"

namespace tagstore {

FileTagSaveOutcome saveFileTags(CachedDocument &tags, CachedDocument &paths, const QString &name,
                                const QString &folder, const QStringList &chosen) {
    using Result = FileTagSaveOutcome::Result;
    try {
        // What the tag file holds now, to put it back if the path document cannot be stored.
        // Where a file held open can be replaced (Linux) that is the file itself, read through by
        // the edit too, so no copy of it is kept.
        FileSnapshot oldTags(tags.path());
        // Both read at once: after another program rewrote both files, they are parsed side by
        // side rather than one after the other.
        CachedDocument::readTogether(tags, &oldTags, paths);
        CachedDocument::Edit tagEdit(tags, CachedDocument::Edit::JustRead{});
        CachedDocument::Edit pathEdit(paths, CachedDocument::Edit::JustRead{});
        setFileTags(tagEdit.doc(), name, chosen);
        recordPath(pathEdit.doc(), name, folder);
        // The path document is written beside its file and flushed by a job of its own while the
        // tag document is. Neither replaces its file before both are on the disk, so a failure
        // up to there leaves both files as they were. (Made after the edits, the job is gone,
        // and done, before an unwinding edit forgets its document.) Only the tag document is ever
        // put back.
        BackgroundJob<void> pathStaged([&pathEdit] { pathEdit.stage(); });
        tagEdit.stage();
        pathStaged.take();
        tagEdit.commit();
        try {
            pathEdit.commit();
        } catch (const StoreError &pathFailure) {
            // A failed write forgets the path document; the tag document's cache no longer matches
            // the bytes put back, so the next read parses them again.
            try {
                JsonData::writeFile(tags.path(), bytesView(oldTags.readAll()));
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
