#pragma once

#include "JsonAccess.h"
#include <QStringList>

// The defined tags (`mark_all`) of a tag document, in stored order. BadShape when the document is
// no object or `mark_all` is not an array of strings.
QStringList storedTags(const JsonValue &doc);

// Stores `rows` as the new `mark_all` (in its place) and takes every tag the old list had and
// `rows` lacks out of the document: its `mark` entry goes, and each file's list loses its first
// occurrence. `mark` and `file` (an object of lists) are looked at only when a tag is removed.
// Checks the shape first, so a BadShape leaves the document as it was.
void saveTagList(JsonValue &doc, const QStringList &rows);
