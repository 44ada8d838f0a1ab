#pragma once

#include <boost/json/memory_resource.hpp>

// Every operation reads, parses and writes whole documents of tens or hundreds of megabytes. By
// default the C library hands such blocks back to the system when they are freed, and the next
// operation pays again for the system to supply and clear fresh pages, which costs more than the
// parse itself on some machines. Called once at start, this keeps freed memory in the process for
// the next document. Does nothing where the C library offers no such setting.
void keepFreedMemoryForReuse();

// Where a parsed document's arena takes its blocks from: large blocks are asked of the system in
// large pages where it offers them, so that the millions of small values of a large store do not
// each fault in their own page.
boost::json::memory_resource *documentBlocks();
