#pragma once

#include "rules/MovedFiles.h"
#include "store/BackgroundJob.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>

class QProgressDialog;
class QWidget;

// Finds files whose stored paths no longer exist in a folder tree the user chooses, and records
// the new path of each found exactly once. The walk runs off the GUI thread behind a progress
// dialog whose Cancel stops it; the path document is then written once, only when a path changed.
class MovedFileSearch : public QObject {
    Q_OBJECT
public:
    // Notices and dialogs are shown on `window`, which must outlive this (keep it as a member).
    explicit MovedFileSearch(QWidget *window);
    // Stops a walk still running and waits for it.
    ~MovedFileSearch() override;

    // Asks for the folder and starts the walk; nothing while a walk runs.
    void start();
    bool running() const { return job_ != nullptr; }

private:
    struct Walked {
        QList<tagstore::StoredPath> moved;
        std::optional<QHash<QString, QStringList>> folders; // nothing when cancelled
    };
    void done();
    void record(const Walked &walked);

    QWidget *window_;
    std::atomic<bool> cancelled_{false};
    std::unique_ptr<QProgressDialog> progress_;
    std::unique_ptr<tagstore::BackgroundJob<Walked>> job_;
};
