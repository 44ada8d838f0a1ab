/*
 * Sets up the search dialog's widgets from its form class.
 */
#include "search_window.h"

search_window::search_window() {
    setupUi(this);
}

search_window::~search_window() = default;
