/*
 * Checks the root, then makes one pass over the tree on the calling thread, testing each entry's
 * exact name against a hash set, so the number of wanted names hardly affects the cost. The three
 * outcomes stay distinct: an unusable root throws, a stopped walk gives nullopt, and a finished
 * walk without matches gives an empty hash.
 */
#include "store/TreeWalk.h"

#include "store/StoreError.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace tagstore {

std::optional<QHash<QString, QStringList>>
findEntriesNamed(const QString &root, const QSet<QString> &wanted,
                 const std::function<bool(qint64 seen)> &keepGoing) {
    const QFileInfo top(root);
    if (root.isEmpty() || !top.exists())
        throw StoreError(StoreError::Kind::Missing,
                         QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(root)));
    if (!top.isDir() || !top.isReadable() || !QDir(root).isReadable())
        throw StoreError(StoreError::Kind::Unreadable,
                         QStringLiteral("无法读取文件夹“%1”").arg(QDir::toNativeSeparators(root)));
    if (!keepGoing(0))
        return std::nullopt;

    QHash<QString, QStringList> found;
    // Without FollowSymlinks the iterator descends into no linked folder; a folder it cannot open
    // it passes over.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    qint64 seen = 0;
    while (it.hasNext()) {
        it.next();
        // Links are counted here before they are skipped below. A tree of 1000 entries never gets
        // this far and is asked about only before the walk.
        if (++seen % 1024 == 0 && !keepGoing(seen))
            return std::nullopt;
        const QFileInfo entry = it.fileInfo();
        if (entry.isSymLink())
            continue;
        const QString name = entry.fileName();
        // The value is the parent folder, without the name: a/x.txt and b/x.txt under the root
        // give x.txt two folders.
        if (wanted.contains(name))
            found[name].append(entry.path());
    }
    return found;
}

} // namespace tagstore
