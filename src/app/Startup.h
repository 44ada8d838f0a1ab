#pragma once

#include <memory>

class Application;
class StoreError;
class select_window;

class Startup {
public:
    // What start-up does before the application object is made, once ProgramPaths is set: the
    // memory settings for the store, and the read of the tag document, which the first window
    // opened needs, begun on the second core while the toolkit starts.
    static void beforeApplication();
    // Everything start-up does between making the application object and showing the main window:
    // builds the main window, applies the White sheet and the icon, ensures the two data files and
    // connects the skin menu. ProgramPaths must be set.
    static std::unique_ptr<select_window> prepare(Application &app);

private:
    static void ensureDataFiles(select_window *window);
    static void report(select_window *window, const StoreError &e);
};
