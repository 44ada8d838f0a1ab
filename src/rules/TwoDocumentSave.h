#pragma once

#include "store/CachedDocument.h"

#include <QString>
#include <QStringList>

namespace tagstore {

// What became of the file tag editor's OK across its two documents.
struct FileTagSaveOutcome {
    enum class Result {
        Saved,        // the tags and the path are both stored
        NothingSaved, // neither document changed
        TagsOnly,     // the tags are stored, the path is not (putting the tags back failed too)
    };
    Result result = Result::Saved;
    QString reason; // what failed, when not Saved
};

// Sets the tags of `name` in the tag document and records folder + "/" + name in the path
// document, both read afresh (each checked against its file). Both documents are read and changed
// before either is written, so a broken one stops the save with nothing stored. Both new texts are
// on the disk before either file is replaced, the tag document first; when the path document then
// cannot take its place, the tag document is put back byte for byte, so that the two never
// disagree about the file unless putting it back fails as well.
FileTagSaveOutcome saveFileTags(CachedDocument &tags, CachedDocument &paths, const QString &name,
                                const QString &folder, const QStringList &chosen);

} // namespace tagstore
