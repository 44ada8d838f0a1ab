/*
 * Edits the tag list as a working copy in the table and writes it to the shared tag document on
 * save. Adding, deleting and renaming each take the table's texts, work out a new list and show
 * that again. Two records travel beside the table: the pending renames, and the tags this dialog
 * may remove from the store. Saving passes all three to a single document change. The slot bodies
 * run inside SlotGuard, so an uncaught exception becomes a notice.
 */
#include "windows/add_window.h"

#include "rules/TagCounts.h"
#include "rules/TagList.h"
#include "rules/TagRename.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"
#include "windows/CountTooltips.h"
#include "windows/Notice.h"
#include "windows/SlotGuard.h"
#include "windows/TableCells.h"
#include "windows/WindowSetup.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <algorithm>

add_window::add_window() : tags_(CachedDocument::of(ProgramPaths::json_path())) {
    setupUi(this);
    WindowSetup::prepare(this);
    // Has to exist before search() below, whose showRows() calls stale() through this pointer. The
    // callback captures the dialog rather than a copy of the renames, so a count made later
    // includes the renames made by then.
    countTips_ = new CountTooltips(tableWidget, [this]() -> std::optional<QHash<QString, int>> {
        return tagstore::filesPerTag(tags_->read(), renames_);
    });
    search();
    connect(pushButton, &QPushButton::clicked, this, &add_window::save_table);
    connect(pushButton_2, &QPushButton::clicked, this, &add_window::delete_mark);
    connect(pushButton_4, &QPushButton::clicked, this, &add_window::save_to_json);
    connect(pushButton_3, &QPushButton::clicked, this, &QDialog::close);
    pushButton->setShortcut(QKeySequence(QStringLiteral("enter")));
    lineEdit->setFocus();
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(tableWidget, &QTableWidget::clicked, this, &add_window::click);

    action_rename = new QAction(QStringLiteral("重命名…"), this);
    action_rename->setObjectName(QStringLiteral("action_rename"));
    action_rename->setShortcut(QKeySequence(Qt::Key_F2));
    // F2 works while the table or a child of it has the focus; in the tag field the key does
    // nothing here. The action must also be added to the table for this, as the context refers to
    // the widget that holds it.
    action_rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tableWidget->addAction(action_rename);
    connect(action_rename, &QAction::triggered, this, &add_window::rename_mark);
    tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableWidget, &QWidget::customContextMenuRequested, this, &add_window::showMenu);
}

QStringList add_window::rows() const {
    return TableCells::columnTexts(tableWidget);
}

void add_window::showRows(const QStringList &tags) {
    TableCells::showList(tableWidget, tags);
    countTips_->stale();
}

void add_window::search() {
    QStringList tags = tagstore::storedTags(tags_->read());
    std::reverse(tags.begin(), tags.end()); // the newest tag on top
    showRows(tags);
    known_ = tags;
}

// Adds the typed tag to the table alone; the document stays as it is until save_to_json().
void add_window::save_table() {
    SlotGuard::run(this, [this] {
        const tagstore::TagAddition added = tagstore::addTag(rows(), lineEdit->text());
        switch (added.result) {
        case tagstore::TagAddition::Result::Added:
            showRows(added.rows);
            break;
        case tagstore::TagAddition::Result::AlreadyListed:
            Notice::show(this, QStringLiteral("标签已存在！"));
            break;
        case tagstore::TagAddition::Result::HoldsSpace:
            Notice::show(this, QStringLiteral("标签不能含有空格！"));
            break;
        case tagstore::TagAddition::Result::Empty:
            Notice::show(this, QStringLiteral("请输入标签！"));
            return; // the field is already empty
        }
        // Reached after a refused duplicate or a tag with a space as well, so the rejected text is
        // cleared too.
        lineEdit->clear();
    });
}

// Remembers the text, not the row: delete_mark() looks this text up again, while rename_mark()
// goes by the table's current row. A cell without an item leaves the earlier choice in place.
void add_window::click(const QModelIndex &index) {
    SlotGuard::run(this, [&] {
        if (const QTableWidgetItem *item = tableWidget->item(index.row(), index.column()))
            label_5 = item->text();
    });
}

void add_window::delete_mark() {
    SlotGuard::run(this, [this] {
        // Brings the counts up before the question quotes one. A tag missing from them reads as 0.
        countTips_->ensure();
        if (!Notice::confirm(this,
                             QStringLiteral("确定要删除吗？如果删除，已使用此标签的所有文件"
                                            "将会失去此标签！"),
                             QStringLiteral("共有 %1 个文件使用此标签。")
                                 .arg(countTips_->counts().value(label_5))))
            return;
        QStringList current = rows();
        // Should the text be listed twice, the lower row goes: of "a", "b", "a" the last is
        // removed. The result is -1 when the remembered text is empty or no longer listed, and
        // then nothing changes.
        const auto lowest = current.lastIndexOf(label_5);
        if (lowest < 0)
            return;
        // takeAt() removes the row and hands over its text in one step. Recording it matters for a
        // tag that was added or renamed here and then deleted, since the list taken at start-up
        // does not hold it.
        known_.append(current.takeAt(lowest));
        showRows(current);
    });
}

void add_window::save_to_json() {
    SlotGuard::run(this, [this] {
        try {
            // A failed change leaves the table, the renames and the known tags untouched, so
            // pressing save again submits the same edit.
            const QStringList table = rows();
            tags_->change([&](jsonq::JsonValue &doc) {
                tagstore::saveRenamedTagList(doc, table, renames_, known_);
            });
        } catch (const StoreError &e) {
            // Nothing was stored: the dialog stays open with the user's table so they can retry.
            Notice::show(this, QStringLiteral("保存失败，标签没有保存：%1").arg(e.reason()));
            return;
        }
        renames_.clear(); // stored: the table now matches the document
        Notice::show(this, QStringLiteral("保存完成！"));
        close();
    });
}

void add_window::showMenu(const QPoint &pos) {
    SlotGuard::run(this, [&] {
        // A click on a row makes that row current, because the rename action works on the current
        // row. Without a row under the position, as when the menu key is used, the existing
        // current row serves, and the menu opens at the centre of its cell.
        const QModelIndex at = tableWidget->indexAt(pos);
        if (at.isValid())
            tableWidget->setCurrentCell(at.row(), 0);
        else if (tableWidget->currentRow() < 0)
            return;
        QMenu menu(this);
        menu.addAction(action_rename);
        const QRect cell = tableWidget->visualRect(tableWidget->currentIndex());
        menu.exec(tableWidget->viewport()->mapToGlobal(at.isValid() ? pos : cell.center()));
    });
}

void add_window::rename_mark() {
    SlotGuard::run(this, [this] {
        // The current row is -1 when there is none; F2 then does nothing.
        const int row = tableWidget->currentRow();
        const QTableWidgetItem *item = row < 0 ? nullptr : tableWidget->item(row, 0);
        if (!item)
            return;
        const QString old = item->text();
        bool ok = false;
        const QString typed =
            QInputDialog::getText(this, QStringLiteral("重命名标签"),
                                  QStringLiteral("新的标签名："), QLineEdit::Normal, old, &ok);
        if (!ok)
            return;
        // Checks the new name against the table as it stands, unsaved edits included. Cancelling
        // the merge question leaves by return, so a refused rename is never recorded.
        const tagstore::TagRenameCheck checked = tagstore::renameRow(rows(), row, typed);
        switch (checked.result) {
        case tagstore::TagRenameCheck::Result::Renamed:
            break;
        case tagstore::TagRenameCheck::Result::Merge:
            if (!Notice::ask(
                    this, QStringLiteral("合并标签"),
                    QStringLiteral("「%1」将并入「%2」，所有带有「%1」的文件将改为带有「%2」"
                                   "。确定吗？")
                        .arg(old, typed)))
                return;
            break;
        case tagstore::TagRenameCheck::Result::AlreadyListed:
            Notice::show(this, QStringLiteral("标签已存在！"));
            return;
        case tagstore::TagRenameCheck::Result::HoldsSpace:
            Notice::show(this, QStringLiteral("标签不能含有空格！"));
            return;
        case tagstore::TagRenameCheck::Result::Empty:
            Notice::show(this, QStringLiteral("请输入标签！"));
            return;
        }
        // Recorded before showRows(), which marks the counts stale: the next count must already
        // include this rename. The order of entries matters as well: "a" to "b" and then "b" to
        // "c" takes a file tagged "a" to "c".
        renames_.append({old, typed});
        showRows(checked.rows);
        // Found by its text, since after a merge the tag may stand in another row than the one
        // renamed.
        tableWidget->setCurrentCell(static_cast<int>(checked.rows.indexOf(typed)), 0);
    });
}
