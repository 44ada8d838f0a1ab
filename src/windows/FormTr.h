#pragma once

#include <QCoreApplication>

// The generated forms look their texts up through these, so the lookup context is the window's own
// object name rather than the namespaced form class name.
inline QString dialogTr(const char *text, const char *disambiguation = nullptr, int n = -1) {
    return QCoreApplication::translate("Dialog", text, disambiguation, n);
}

inline QString mainWindowTr(const char *text, const char *disambiguation = nullptr, int n = -1) {
    return QCoreApplication::translate("MainWindow", text, disambiguation, n);
}
