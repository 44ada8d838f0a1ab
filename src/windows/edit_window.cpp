#include "windows/edit_window.h"

#include "rules/FolderSplit.h"
#include "rules/Publish.h"
#include "store/DirectoryListing.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"
#include "windows/Notice.h"
#include "windows/SlotGuard.h"
#include "windows/TableCells.h"
#include "windows/WindowSetup.h"
#include "windows/edit_file_window.h"

#include <QFileDialog>
#include <optional>

namespace {

const QStringList &headerLabels() {
    static const QStringList labels{QStringLiteral("已标记文件"), QStringLiteral("未标记文件")};
    return labels;
}

} // namespace

edit_window::edit_window() : tags_(CachedDocument::of(ProgramPaths::json_path())) {
    setupUi(this);
    WindowSetup::prepare(this);
    connect(pushButton, &QPushButton::clicked, this, &edit_window::get_path);
    connect(pushButton_2, &QPushButton::clicked, this, &edit_window::edit_mark);
    connect(pushButton_3, &QPushButton::clicked, this, &edit_window::save);
    connect(pushButton_4, &QPushButton::clicked, this, &QDialog::close);
    connect(tableWidget, &QTableWidget::clicked, this, &edit_window::click);
    tableWidget->setHorizontalHeaderLabels(headerLabels());
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Rows are placed by index in one pass; sorting would move every item as it lands.
    tableWidget->setSortingEnabled(false);
    // The folder path is shown as it is, never as markup.
    label_2->setTextFormat(Qt::PlainText);
}

edit_window::~edit_window() = default;

void edit_window::get_path() {
    SlotGuard::run(this, [this] {
        const QString shown = label_2->text();
        const QString start = folderChosen_ && !shown.isEmpty() ? shown : ProgramPaths::curpath();
        const QString chosen =
            QFileDialog::getExistingDirectory(this, QStringLiteral("选取文件夹"), start);
        label_2->setText(chosen);
        folderChosen_ = true;
        rebuildTable();
    });
}

void edit_window::set_tab() {
    SlotGuard::run(this, [this] { rebuildTable(); });
}

void edit_window::rebuildTable() {
    // The folder is split as it is read: of a large folder only the split is ever held. The tag
    // document is read once the folder turns out to hold an entry.
    std::optional<tagstore::FolderSplitter> splitter;
    bool unreadable = false;
    const std::optional<qsizetype> listed =
        tagstore::forEachEntry(label_2->text(), [&](QString name) {
            if (!splitter && !unreadable) {
                try {
                    splitter.emplace(tags_->read());
                } catch (const StoreError &) {
                    unreadable = true; // the rows stay empty: a rebuild reports nothing
                }
            }
            if (splitter)
                splitter->add(std::move(name));
        });
    tagstore::FolderSplit split;
    if (listed && splitter)
        split = splitter->finish();
    tableWidget->setHorizontalHeaderLabels(headerLabels());
    // An unlistable folder keeps the row count, with every cell emptied.
    TableCells::showColumns(tableWidget, {std::move(split.tagged), std::move(split.untagged)},
                            listed ? static_cast<int>(*listed) : tableWidget->rowCount());
}

void edit_window::click(const QModelIndex &index) {
    SlotGuard::run(this, [&] {
        if (const QTableWidgetItem *item = tableWidget->item(index.row(), index.column()))
            label_8 = item->text();
    });
}

void edit_window::save() {
    SlotGuard::run(this, [this] {
        try {
            tags_->change(tagstore::publishFiles);
        } catch (const StoreError &e) {
            // Nothing was written; the window stays so the user can retry once the store is mended.
            Notice::show(this, QStringLiteral("保存失败，数据没有保存：%1").arg(e.reason()));
            return;
        }
        Notice::show(this, QStringLiteral("数据已保存！"));
        close();
    });
}

void edit_window::edit_mark() {
    SlotGuard::run(this, [this] {
        const QString name = label_8;
        const QString folder = label_2->text();
        std::unique_ptr<edit_file_window> editor;
        try {
            editor = std::make_unique<edit_file_window>(tags_);
        } catch (const StoreError &) {
            Notice::show(this, QStringLiteral("出错了！如果没自定义标签请先自定义标签！"));
            return;
        }
        edit_file_window *shown = editor.get();
        // Replacing the slot closes the editor opened before, whether or not an entry is chosen.
        form = std::move(editor);
        if (name.isEmpty()) {
            Notice::show(this, QStringLiteral("请选择要编辑的文件哟！"));
            return;
        }
        if (tagstore::isUndecodedName(name)) {
            // Stored, it would name no file (and might name its twin).
            Notice::show(this, QStringLiteral("文件名含有无法识别的字符，无法标记此文件！"));
            return;
        }
        shown->label_4 = folder;
        shown->label->setText(name);
        connect(shown, &edit_file_window::signal, this, &edit_window::sign);
        shown->show();
    });
}

void edit_window::sign(const QString &a) {
    SlotGuard::run(this, [&] {
        if (a == QLatin1String("1"))
            rebuildTable();
    });
}
