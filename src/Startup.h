#pragma once

#include <memory>
#include <vector>

class Application;
class CachedDocument;
class StoreError;
class select_window;

class Startup {
public:
    // Everything start-up does between making the application object and showing the main window:
    // builds the main window, applies the White sheet and the icon, ensures the two data files and
    // connects the skin menu. ProgramPaths must be set.
    static std::unique_ptr<select_window> prepare(Application &app);

private:
    static void ensureDataFiles(select_window *window);
    static void reportWhenParsed(select_window *window,
                                 std::vector<std::shared_ptr<CachedDocument>> parsing);
    static void report(select_window *window, const StoreError &e);
};
