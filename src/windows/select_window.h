#pragma once

#include "ui_select.h"

#include <QDialog>
#include <QMainWindow>
#include <memory>

// The main window: three function buttons and the skin menu.
class select_window : public QMainWindow, public select_form::Ui_MainWindow {
    Q_OBJECT
public:
    select_window();
    ~select_window() override;

    // The window opened last from here; storing another one destroys it, with what it opened.
    std::unique_ptr<QDialog> form;

public slots:
    void add_show();
    void edit_show();
    void search_show();
};
