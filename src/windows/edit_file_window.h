#pragma once

#include "store/CachedDocument.h"
#include "ui_edit_filemark.h"

#include <QDialog>
#include <QString>
#include <memory>

class CountTooltips;

// The file tag editor: every defined tag on the left, the chosen ones on the right. OK stores the
// choice as the file's whole tag list and records the file's path.
class edit_file_window : public QDialog, public edit_filemark::Ui_Dialog {
    Q_OBJECT
public:
    // Throws StoreError when the defined tags cannot be read. `tags` is the tag document as the
    // opening window holds it; without it the editor uses the program's shared one.
    explicit edit_file_window(std::shared_ptr<CachedDocument> tags = nullptr);

    // The folder of the file being edited, as the folder window showed it.
    QString label_4;
    // The chosen tags joined by ","; the right table always shows its parse.
    QString label_5;

signals:
    // "1" after a save: the tag document changed.
    void signal(const QString &a);

public slots:
    void tab1_double_clicked(const QModelIndex &index);
    void tab2_double_clicked(const QModelIndex &index);
    void save();
    // Opens the file's folder; takes the place of QDialog::open, as the editor is never shown
    // window-modal.
    void open() override;

private:
    // Fills the left table from the defined tags. Throws StoreError after its notice.
    void show_mark();
    void showSelection();

    // Read when the editor is built, changed by OK.
    std::shared_ptr<CachedDocument> tags_;
    CountTooltips *countTips_ = nullptr;
};
