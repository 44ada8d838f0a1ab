#pragma once

#include "store/CachedDocument.h"
#include "ui_edit_file.h"

#include <QDialog>
#include <QString>
#include <memory>

// The folder window: which entries of a chosen folder are tagged, the entry to edit, and the Save
// that publishes every tagged name into `file_all`.
class edit_window : public QDialog, public edit_file::Ui_Dialog {
    Q_OBJECT
public:
    edit_window();
    ~edit_window() override;

    // The name of the entry clicked last; kept through rebuilds and changes of folder.
    QString label_8;

    // The file tag editor opened last from here.
    std::unique_ptr<QDialog> form;

public slots:
    void get_path();
    void set_tab();
    void click(const QModelIndex &index);
    void save();
    void edit_mark();
    void sign(const QString &a);

private:
    void rebuildTable();

    // Whether label_2 holds a folder the chooser returned (rather than the placeholder or "").
    bool folderChosen_ = false;
    // The program's shared tag document, read at every rebuild.
    std::shared_ptr<CachedDocument> tags_;
};
