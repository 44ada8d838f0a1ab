#pragma once

namespace tagstore {

// Every operation reads, parses and writes whole documents of tens or hundreds of megabytes. By
// default the C library hands such blocks back to the system when they are freed, and the next
// operation pays again for the system to supply and clear fresh pages, which costs more than the
// parse itself on some machines. Called once at start, this keeps freed memory in the process for
// the next document. Does nothing where the C library offers no such setting.
void keepFreedMemoryForReuse();

} // namespace tagstore
