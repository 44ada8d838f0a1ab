#include "ReadAhead.h"

#include "store/CachedDocument.h"
#include "store/ProgramPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>

void waitForReadsAhead() {
    const std::shared_ptr<CachedDocument> docs[] = {CachedDocument::of(ProgramPaths::json_path()),
                                                    CachedDocument::of(ProgramPaths::file_path())};
    QElapsedTimer idle;
    idle.start();
    // The change is told to the program only after a moment of quiet.
    while (idle.elapsed() < 20000 &&
           (idle.elapsed() < 1000 || docs[0]->readingAhead() || docs[1]->readingAhead()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}
