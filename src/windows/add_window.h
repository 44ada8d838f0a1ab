#pragma once

#include "rules/TagRename.h"
#include "store/CachedDocument.h"
#include "ui_add_mark.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <memory>

class CountTooltips;
class QAction;

// The tag list dialog: the working list of tags lives in the table until Save stores it.
class add_window : public QDialog, public add_mark::Ui_Dialog {
    Q_OBJECT
public:
    // Throws StoreError when the stored tags cannot be read.
    add_window();

    // The text of the tag last clicked in the table.
    QString label_5;

    // Renames the current row (the row a context menu was opened on); F2 too.
    QAction *action_rename = nullptr;

public slots:
    void save_table();
    void click(const QModelIndex &index);
    void delete_mark();
    void save_to_json();
    void rename_mark();

private:
    // Fills the table from the stored tags, newest on top. Throws StoreError.
    void search();
    QStringList rows() const;
    void showRows(const QStringList &tags);
    void showMenu(const QPoint &pos);
    // Counts the files of every tag again, as the renames so far will leave them, for the tooltips
    // and the delete question; a document that cannot be read keeps the counts it had.

    // The program's shared tag document.
    std::shared_ptr<CachedDocument> tags_;
    // The tags the user could have taken out: those the table showed when the dialog was built,
    // and each one deleted since. Save keeps a stored tag outside them (another program's).
    QStringList known_;
    // The renames made since the dialog was built, in order; Save applies them.
    QList<tagstore::TagRename> renames_;
    CountTooltips *countTips_ = nullptr;
};
