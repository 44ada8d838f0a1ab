#pragma once

#include <QString>

// The two dark looks, compiled into the program.
class SkinSheets {
public:
    static QString dark();
    static QString grayDark();
};
