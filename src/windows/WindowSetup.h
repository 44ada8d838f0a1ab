#pragma once

class QWidget;

// What every window does once its form is built.
class WindowSetup {
public:
    // Fits the window to the screen it opens on, and lets Tab and Shift+Tab leave its tables.
    static void prepare(QWidget *window);

    // A window at its form's size keeps it where it fits the available geometry of its screen
    // (its frame included); a larger one is shrunk to fit and centred there, so that no button
    // lies beyond the screen's edge.
    static void fitToScreen(QWidget *window);

    // The arrow keys move within a table; Tab and Shift+Tab go on to the next widget.
    static void tabLeavesTables(QWidget *window);
};
