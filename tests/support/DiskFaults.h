#pragma once

#include <QByteArray>
#include <functional>

// The system's disk calls failing on demand, for tests of failed saves. On Linux the program's own
// fdatasync, fsync and rename take the place of the C library's, for Qt and for the statically
// linked store alike; while no fault is set they do exactly what the system does. Elsewhere
// nothing can be injected and available() is false.
class DiskFaults {
public:
    // Decides the fate of one flush from the whole content of the file being flushed (the new
    // content of a save): the errno to fail with, or 0 to let it reach the disk.
    using FlushRule = std::function<int(const QByteArray &content)>;

    // Decides the fate of one rename from the path it would replace: the errno to fail with, or 0.
    using RenameRule = std::function<int(const QByteArray &target)>;

    // Which save of the two data files fails, and where. A "then" fault fails the path document's
    // save and every save of the tag document after it (putting the tags back, say).
    enum class Save {
        None,
        TagFlush,
        TagRename,
        PathFlush,
        PathRename,
        PathFlushThenTagFlush,
        PathRenameThenTagRename,
    };

    static bool available();
    // Fails the saves `fault` names with `error`. The tag document is told from the path document
    // by its content (a tag document holds "mark_all") at a flush, by its name at a rename.
    static void failSaves(Save fault, int error);
    static void failFlushes(FlushRule rule);
    static void failRenames(RenameRule rule);
    // Back to the system's behaviour.
    static void clear();
    static int failedFlushes();
    static int failedRenames();
};
