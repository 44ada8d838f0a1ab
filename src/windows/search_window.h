#pragma once

#include "rules/TagSearch.h"
#include "store/CachedDocument.h"
#include "ui_search.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class ListFilter;
class CountTooltips;
class MovedFileSearch;
class QAction;
class QListWidgetItem;
class QMenu;
class QModelIndex;
class StoreError;

// The search window: published file names with their tags, or a search for the files that carry a
// set of tags. Everything it shows is read afresh from the tag document.
class search_window : public QDialog, public search::Ui_Dialog {
    Q_OBJECT
public:
    // Enters file-name mode; throws StoreError when the tag document cannot be read or has no
    // usable `file_all`, so that the opener can refuse to show a window that lists nothing.
    search_window();
    ~search_window() override;

    // The mode: "0" file names, "1" tags.
    QString label_8;

    // The open-path dialog opened last from here.
    std::unique_ptr<QDialog> form;

    // The left list's context menu in tag mode: the entry under it, excluded from the search, or
    // selected as a click selects it.
    QAction *action_exclude = nullptr;
    QAction *action_include = nullptr;
    // The context menu of a file name (the left list in file-name mode, a result in tag mode):
    // its stored path's folder opened, the path copied, and the search for files that moved.
    QAction *action_reveal = nullptr;
    QAction *action_copy_path = nullptr;
    QAction *action_relocate = nullptr;

public slots:
    void search_by_filename();
    void search_by_markname();
    void start_search();
    void clear_search();
    void list1_clicked(QListWidgetItem *item);
    void list1_doubleclicked(QListWidgetItem *item);
    void list2_doubleclicked(QListWidgetItem *item);
    void tab_double_clicked(const QModelIndex &index);
    void exclude_tag();
    void include_tag();
    void reveal_folder();
    void copy_path();
    void relocate_files();

private:
    enum class Mode { FileNames, Tags };
    // Switches the widgets over, then fills the left list; a read failure is thrown after the
    // switch, so the window is always in a consistent mode.
    void enterMode(Mode mode);
    void enterModeOrNotify(Mode mode);
    // Blanks the result table (its rows stay) and empties the selected list.
    void clearResults();
    void showOpenDialog(const QString &name);
    void notifyUnreadable(const StoreError &e);
    // Return on a left-list entry: what a double-click on it does.
    void returnOnEntry(QListWidgetItem *item);
    void showListMenu(const QPoint &pos);
    // Makes `choice` an entry of the selected list, in place of the same tag chosen the other way.
    void choose(const tagstore::TagChoice &choice);
    void showTableMenu(const QPoint &pos);
    void addFileActions(QMenu &menu, const QString &name);
    // The stored path of the file the last menu was opened on; nothing after its notice.
    std::optional<QString> menuPath();

    // The program's shared tag document, read at every mode entry, click and search.
    std::shared_ptr<CachedDocument> tags_;
    // Search as you type over the left list; a child of the window.
    ListFilter *filter_;
    // Whether the result table holds files found by a tag search (rather than a file's tags, the
    // no-result row or blank rows).
    bool resultsAreFiles_ = false;
    // The file name the last file menu was opened on.
    QString menuName_;
    std::unique_ptr<MovedFileSearch> relocation_;
    // The tag mode's "N 个文件", counted when the first is asked for after a mode entry.
    CountTooltips *countTips_ = nullptr;
};
