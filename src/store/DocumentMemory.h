#pragma once

#include <QStringList>

namespace tagstore {

// Every operation reads, parses and writes whole documents of tens or hundreds of megabytes. By
// default the C library hands such blocks back to the system when they are freed, and the next
// operation pays again for the system to supply and clear fresh pages, which costs more than the
// parse itself on some machines. Called once at start, with the data files the program will read,
// this keeps freed memory in the process for the next document and, where the system offers large
// pages, prepares a store's worth of heap with them. Does nothing where the C library offers no
// such setting, or where the program allocates through jemalloc, which is set up before main.
void keepFreedMemoryForReuse(const QStringList &dataFiles = QStringList());

// Hands the freed memory kept for reuse back to the system: for when the program is idle, so
// that memory a finished operation no longer needs is not held while nothing happens. The next
// operation pays for fresh pages again, a few milliseconds for a store of 100 000 files.
void giveBackFreedMemory();

} // namespace tagstore
