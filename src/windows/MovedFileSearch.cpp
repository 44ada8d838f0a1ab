/*
 * Runs a search in three steps: start() reads the stored paths and launches a background job, the
 * job finds which paths are gone and walks the chosen folder for their names, and done() takes the
 * result back and hands it to record(), which changes the document. The job works on its own
 * copies of the paths and the root; the one thing it shares with the window's side is the atomic
 * cancel flag. The existence of the job is what marks a search as running.
 */
#include "windows/MovedFileSearch.h"

#include "store/CachedDocument.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"
#include "store/TreeWalk.h"
#include "windows/Notice.h"
#include "windows/SlotGuard.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSet>
#include <exception>

namespace {

QString failed(const StoreError &e) {
    return QStringLiteral("查找失败，路径没有改动：%1").arg(e.reason());
}

} // namespace

MovedFileSearch::MovedFileSearch(QWidget *window) : window_(window) {}

MovedFileSearch::~MovedFileSearch() {
    // The flag has to be set before the job is reset, or the wait would last for the whole walk.
    // The job holds a pointer to this member, so it must also have ended before the member is
    // destroyed.
    cancelled_ = true;
    job_.reset(); // waits for the walk, which stops at its next question
}

void MovedFileSearch::start() {
    if (running())
        return;
    const QString root = QFileDialog::getExistingDirectory(
        window_, QStringLiteral("选择要查找的文件夹"), ProgramPaths::curpath());
    if (root.isEmpty())
        return;
    QList<tagstore::StoredPath> stored;
    try {
        // Read before any dialog or job exists, so a failure here leaves nothing to undo.
        stored = tagstore::storedPaths(CachedDocument::of(ProgramPaths::file_path())->read());
    } catch (const StoreError &e) {
        Notice::show(window_, failed(e));
        return;
    }

    // A flag left set by an earlier cancelled search would stop this one at once.
    cancelled_ = false;
    progress_ = std::make_unique<QProgressDialog>(QStringLiteral("正在查找…"),
                                                  QStringLiteral("取消"), 0, 0, window_);
    progress_->setWindowTitle(QStringLiteral("查找已移动的文件"));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(0);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    connect(progress_.get(), &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
    progress_->show();

    std::atomic<bool> *cancelled = &cancelled_;
    job_ = std::make_unique<tagstore::BackgroundJob<Walked>>([stored, root, cancelled] {
        Walked walked;
        // The stored paths are looked at here too: at 100 000 names that is as much disk work as
        // the walk. Once cancelled, none is looked at any more (the walk then stops at once).
        walked.moved = tagstore::movedPaths(stored, [cancelled](const QString &path) {
            // Answering true makes a path count as present, so after a cancel the remaining paths
            // are not listed as moved.
            return cancelled->load() || QFileInfo::exists(path);
        });
        QSet<QString> wanted;
        for (const tagstore::StoredPath &entry : walked.moved)
            wanted.insert(entry.name);
        // With no name to look for, the folder is not walked. The empty hash, unlike nullopt,
        // still lets record() run and report zeros. A cancel during the path check can end here
        // too, which is why done() tests the flag as well as the folders.
        if (wanted.isEmpty())
            walked.folders.emplace();
        else
            walked.folders = tagstore::findEntriesNamed(
                root, wanted, [cancelled](qint64) { return !cancelled->load(); });
        return walked;
    });
    job_->whenDone(this, [this] { done(); });
}

void MovedFileSearch::done() {
    std::optional<Walked> walked;
    std::exception_ptr failure;
    try {
        // The job's exception is kept rather than handled here, so that the job and the dialog are
        // gone before a notice is shown.
        walked = job_->take();
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever the walk gave, the search is over: the window takes input again.
    job_.reset();
    // The dialog has to be asked before it is destroyed on the next line. A cancel that comes
    // after the walk has finished still discards the result.
    const bool cancelled = cancelled_ || progress_->wasCanceled();
    progress_.reset();
    SlotGuard::run(window_, [&] {
        if (failure) {
            try {
                // An exception other than StoreError leaves this lambda and is left to SlotGuard.
                // Either way the code below is reached only when `walked` holds a value.
                std::rethrow_exception(failure);
            } catch (const StoreError &e) {
                Notice::show(window_, failed(e));
                return;
            }
        }
        if (!cancelled && walked->folders)
            record(*walked);
    });
}

void MovedFileSearch::record(const Walked &walked) {
    tagstore::RelocationCounts counts;
    try {
        // The document is fetched anew for the edit instead of reusing what start() read, as the
        // walk may have taken long.
        CachedDocument::Edit edit(*CachedDocument::of(ProgramPaths::file_path()));
        counts = tagstore::relocatePaths(edit.doc(), walked.moved, *walked.folders);
        // When each name was ambiguous or not found, nothing is written, but the notice with the
        // counts still appears.
        if (counts.relocated > 0)
            edit.write();
    } catch (const StoreError &e) {
        Notice::show(window_, failed(e));
        return;
    }
    Notice::show(window_, QStringLiteral("已重新定位 %1 个文件；%2 个文件找到多个同名文件，未修改；"
                                         "%3 个文件未找到。")
                              .arg(counts.relocated)
                              .arg(counts.ambiguous)
                              .arg(counts.notFound));
}
