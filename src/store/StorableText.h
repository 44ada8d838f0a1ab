#pragma once

#include <QString>

// The documents hold UTF-8. A QString from the file system may hold a lone surrogate (Windows lets
// a file name hold any 16-bit units), which UTF-8 cannot carry: it would be written as another
// name, and the file would never be found under it again.
bool isValidUtf16(const QString &text);

// Throws StoreError (Unstorable) naming `what` ("文件名", ...) when `text` is no valid UTF-16.
void requireStorable(const QString &text, const QString &what);
