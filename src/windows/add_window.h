#pragma once

#include "store/CachedDocument.h"
#include "ui_add_mark.h"

#include <QDialog>
#include <memory>

// The tag list dialog: the working list of tags lives in the table until Save stores it.
class add_window : public QDialog, public add_mark::Ui_Dialog {
    Q_OBJECT
public:
    // Throws StoreError when the stored tags cannot be read.
    add_window();

    // The text of the tag last clicked in the table.
    QString label_5;

public slots:
    void save_table();
    void click(const QModelIndex &index);
    void delete_mark();
    void save_to_json();

private:
    // Fills the table from the stored tags, newest on top. Throws StoreError.
    void search();
    QStringList rows() const;
    void showRows(const QStringList &tags);

    // The program's shared tag document.
    std::shared_ptr<CachedDocument> tags_;
    // The tags the user could have taken out: those the table showed when the dialog was built,
    // and each one deleted since. Save keeps a stored tag outside them (another program's).
    QStringList known_;
};
