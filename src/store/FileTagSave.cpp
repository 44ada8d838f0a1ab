#include "FileTagSave.h"

#include "FileTags.h"
#include "JsonData.h"
#include "StoreError.h"
#include "StoreText.h"

FileTagSaveOutcome saveFileTags(CachedDocument &tags, const QString &name, const QString &folder,
                                const QStringList &chosen) {
    using Result = FileTagSaveOutcome::Result;
    try {
        CachedDocument::Edit edit(tags);
        JsonValue paths = JsonData::read_path();
        setFileTags(edit.doc(), name, chosen);
        recordPath(paths, name, folder);
        const std::string pathText = storeText(paths);
        edit.write();
        try {
            JsonData::write_path(pathText);
        } catch (const StoreError &pathFailure) {
            try {
                JsonData::write_data(edit.before());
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
