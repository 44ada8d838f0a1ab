#pragma once

#include "ui_open_file.h"

#include <QDialog>

// Shows the stored path of a file for checking and hands it to the system file browser.
class openfile_window : public QDialog, public open_file::Ui_Dialog {
    Q_OBJECT
public:
    // The opener fills in `lineEdit` before showing the dialog.
    openfile_window();

public slots:
    void open_file();

private:
    void notifyFailure();
};
