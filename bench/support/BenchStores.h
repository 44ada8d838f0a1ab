#pragma once

#include "StoreGenerator.h"

#include <QString>

// Generated stores and program folders shared by the benchmarks of one run: each size is made
// once. Arguments are numbers of tagged files; every store holds 1000 tags.
const GeneratedStore &storeOf(int files);

// A program folder holding the generated store of that size, written in full again by
// resetFolderOf (for benchmarks that change it).
QString folderOf(int files);
void resetFolderOf(int files);

// A folder on disk of as many entries as the store has files, up to 100 000: every other one a
// tagged name of the store, the rest unknown to it. Made once per size.
QString listedFolderOf(int files);

// A field of the system's account of this process given in kB ("VmHWM", "RssAnon", ...), in MiB;
// -1 where the system keeps no such account.
double processStatusMiB(const char *field);
// The process's peak resident memory so far, in MiB.
double peakMemoryMiB();
// The memory the program's allocations hold at this moment, or -1 where the allocator does not
// tell.
double heapInUseMiB();
