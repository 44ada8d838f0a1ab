/*
 * Builds the folder window's widgets from its generated form class.
 */
#include "edit_window.h"

edit_window::edit_window() {
    setupUi(this);
}

edit_window::~edit_window() = default;
