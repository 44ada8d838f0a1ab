#pragma once

#include <QString>

class CommonHelper {
public:
    // The whole file as UTF-8 text. Throws StoreError when it is missing, unreadable or not UTF-8.
    static QString readQss(const QString &style);
};
