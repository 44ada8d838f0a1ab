#pragma once

#include "ui_search.h"

#include <QDialog>
#include <memory>

// The search window.
class search_window : public QDialog, public search::Ui_Dialog {
    Q_OBJECT
public:
    search_window();
    ~search_window() override;

    // The open-path dialog opened last from here.
    std::unique_ptr<QDialog> form;
};
