#pragma once

#include <QRect>

// The one screen of a test program, set from the test class's initMain(), before the application
// object is made. Qt 6's offscreen platform reads any screen from a configuration file. Qt 5's
// has one 800 x 600 screen at (0, 0); there the VNC platform stands in for a screen of another
// size, at (0, 0) only.
class VirtualScreen {
public:
    // False when this Qt cannot make that screen; the program's screen is then the default one.
    static bool use(const QRect &geometry);
};
