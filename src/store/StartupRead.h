#pragma once

#include <QString>
#include <exception>
#include <functional>

class QObject;

// The reads of the two data files at the program's start. The tag document, which the first
// window opened needs, is begun before the toolkit is up; ensure() makes a missing or blank file
// whole at once and reads every other on a thread of the pool, into the shared document
// (CachedDocument::of()), so the main window shows without waiting for a large store, and a window
// opened meanwhile waits only for the document it reads. The tag document's strings are handed to
// the path document's parse, which is keyed by the same names and then holds each once for both.
class StartupRead {
public:
    // What becomes of one file: a failure, or null once it was read (or needed no read). Called
    // on the thread of the context given to ensure(); it must let no exception out.
    using Ended = std::function<void(std::exception_ptr failure)>;

    // Starts reading and parsing the tag document, for the program's very start: ensure() goes on
    // with it.
    static void begin(const QString &tagFile);
    // Ensures both data files, and reads each that was not filled here in the background: a
    // failure to ensure a file is given to `ended` here and now; a read's end is given to it
    // through `context`'s event loop, unless `context` is gone by then, with the failure of
    // reading the file again where the background read failed (another program may have been
    // saving it meanwhile: what is told is what the file holds now).
    static void ensure(const QString &tagFile, const QString &pathFile, QObject *context,
                       const Ended &ended);
    // Whether no read begun here for the file is running.
    static bool finished(const QString &file);

private:
    static void readInBackground(const QString &file, bool forTheTags);
};
