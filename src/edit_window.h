#pragma once

#include "ui_edit_file.h"

#include <QDialog>
#include <memory>

// The folder window.
class edit_window : public QDialog, public edit_file::Ui_Dialog {
    Q_OBJECT
public:
    edit_window();
    ~edit_window() override;

    // The file tag editor opened last from here.
    std::unique_ptr<QDialog> form;
};
