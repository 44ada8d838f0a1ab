/*
 * Lets the user choose one file's tags by double-clicking: the left table adds to the choice, the
 * right one takes away from it. The choice is kept as joined text in label_5, and the right table
 * is redrawn from it after each change; saving then reads that table back. The opening window sets
 * the file's name and folder after construction, before the editor is shown. Once the tag document
 * has changed, a signal tells the opening window to refresh.
 */
#include "windows/edit_file_window.h"

#include "rules/Selection.h"
#include "rules/TagCounts.h"
#include "rules/TagList.h"
#include "rules/TwoDocumentSave.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"
#include "windows/CountTooltips.h"
#include "windows/Notice.h"
#include "windows/PathOpener.h"
#include "windows/SlotGuard.h"
#include "windows/TableCells.h"
#include "windows/WindowSetup.h"

#include <QDir>

edit_file_window::edit_file_window(std::shared_ptr<CachedDocument> tags)
    : tags_(tags ? std::move(tags) : CachedDocument::of(ProgramPaths::json_path())) {
    setupUi(this);
    WindowSetup::prepare(this);
    // Created before show_mark(), which calls stale() on it.
    countTips_ = new CountTooltips(tableWidget, [this]() -> std::optional<QHash<QString, int>> {
        return tagstore::filesPerTag(tags_->read());
    });
    show_mark();
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(tableWidget, &QTableWidget::doubleClicked, this,
            &edit_file_window::tab1_double_clicked);
    tableWidget_2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(tableWidget_2, &QTableWidget::doubleClicked, this,
            &edit_file_window::tab2_double_clicked);
    connect(pushButton, &QPushButton::clicked, this, &edit_file_window::open);
    connect(pushButton_2, &QPushButton::clicked, this, &edit_file_window::save);
    connect(pushButton_3, &QPushButton::clicked, this, &QDialog::close);
    // The header shows a file name, never markup.
    label->setTextFormat(Qt::PlainText);
    // Return stores the choice. The focus starts in the tag list rather than on "打开文件位置",
    // which, as the focused button, would take the Return key for itself.
    pushButton_2->setDefault(true);
    tableWidget->setFocus();
}

void edit_file_window::show_mark() {
    // A pointer lets the try block cover the reading alone, so the notice about missing tags
    // appears for a failed read and not for a failure while the table is filled.
    const jsonq::JsonValue *doc = nullptr;
    try {
        doc = &tags_->read();
    } catch (const StoreError &) {
        Notice::show(this, QStringLiteral("未查询到数据！请先自定义标签！"));
        throw; // an editor without the tag list is of no use: the editor is not built
    }
    TableCells::showList(tableWidget, tagstore::storedTags(*doc));
    countTips_->stale();
}

void edit_file_window::showSelection() {
    TableCells::showList(tableWidget_2, tagstore::parseSelection(label_5));
}

void edit_file_window::tab1_double_clicked(const QModelIndex &index) {
    SlotGuard::run(this, [&] {
        const QTableWidgetItem *item = tableWidget->item(index.row(), index.column());
        if (!item) {
            Notice::show(this, QStringLiteral("出错啦！"));
            return;
        }
        const QString tag = item->text();
        // Checked before adding, so a second double-click on a tag leaves the choice as it was.
        if (tagstore::alreadyChosen(label_5, tag)) {
            Notice::show(this, QStringLiteral("已经选择过该标签啦！"));
            return;
        }
        label_5 = tagstore::withTag(label_5, tag);
        showSelection();
    });
}

void edit_file_window::tab2_double_clicked(const QModelIndex &index) {
    SlotGuard::run(this, [&] {
        const QTableWidgetItem *item = tableWidget_2->item(index.row(), index.column());
        if (!item) {
            Notice::show(this, QStringLiteral("出错啦！"));
            return;
        }
        // The item's text is used before the redraw: showSelection() replaces the table's items,
        // and this pointer must not be used after it.
        label_5 = tagstore::withoutTag(label_5, item->text());
        showSelection();
    });
}

void edit_file_window::save() {
    SlotGuard::run(this, [this] {
        // Two documents are written, the tags and the file paths, so a failure can fall between
        // them; the three results tell these cases apart. An empty right table is passed on as an
        // empty list.
        const tagstore::FileTagSaveOutcome outcome =
            tagstore::saveFileTags(*tags_, *CachedDocument::of(ProgramPaths::file_path()),
                                   label->text(), label_4, TableCells::columnTexts(tableWidget_2));
        switch (outcome.result) {
        case tagstore::FileTagSaveOutcome::Result::Saved:
            break;
        case tagstore::FileTagSaveOutcome::Result::NothingSaved:
            Notice::show(this, QStringLiteral("保存失败，标签没有保存：%1").arg(outcome.reason));
            return;
        case tagstore::FileTagSaveOutcome::Result::TagsOnly:
            // The tag document did change: the folder window must show it as stored.
            emit signal(QStringLiteral("1"));
            Notice::show(
                this,
                QStringLiteral("保存失败，路径没有记录，但标签已经改动：%1").arg(outcome.reason));
            return;
        }
        // Sent before the notice, which blocks until it is answered: the folder window is already
        // rebuilt while the message is open. The partial save above does the same but keeps the
        // editor open, so the user can try again.
        emit signal(QStringLiteral("1"));
        Notice::show(this, QStringLiteral("保存完毕！"));
        close();
    });
}

// Opens the folder, not the file itself. The file browser is started detached, so closing the
// editor does not end it.
void edit_file_window::open() {
    // Whether the browser started is not reported: the editor simply stays open.
    SlotGuard::run(this, [this] { PathOpener::start(QDir::toNativeSeparators(label_4)); });
}
