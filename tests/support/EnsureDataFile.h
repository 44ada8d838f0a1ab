#pragma once

#include <string>

class CachedDocument;

// What start-up does to one data file, waiting for it: a missing or blank file is given
// `emptyDocument`; any other is read into `doc`, and what the read throws is thrown here.
void ensureDataFile(CachedDocument &doc, const std::string &emptyDocument);
