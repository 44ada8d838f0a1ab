#include "windows/add_window.h"

#include "rules/TagList.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"
#include "windows/Notice.h"
#include "windows/SlotGuard.h"
#include "windows/TableCells.h"
#include "windows/WindowSetup.h"

#include <algorithm>

add_window::add_window() : tags_(CachedDocument::of(ProgramPaths::json_path())) {
    setupUi(this);
    WindowSetup::prepare(this);
    search();
    connect(pushButton, &QPushButton::clicked, this, &add_window::save_table);
    connect(pushButton_2, &QPushButton::clicked, this, &add_window::delete_mark);
    connect(pushButton_4, &QPushButton::clicked, this, &add_window::save_to_json);
    connect(pushButton_3, &QPushButton::clicked, this, &QDialog::close);
    pushButton->setShortcut(QKeySequence(QStringLiteral("enter")));
    lineEdit->setFocus();
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(tableWidget, &QTableWidget::clicked, this, &add_window::click);
}

QStringList add_window::rows() const {
    return TableCells::columnTexts(tableWidget);
}

void add_window::showRows(const QStringList &tags) {
    TableCells::showList(tableWidget, tags);
}

void add_window::search() {
    QStringList tags = tagstore::storedTags(tags_->read());
    std::reverse(tags.begin(), tags.end()); // the newest tag on top
    showRows(tags);
    known_ = tags;
}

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
        lineEdit->clear();
    });
}

void add_window::click(const QModelIndex &index) {
    SlotGuard::run(this, [&] {
        if (const QTableWidgetItem *item = tableWidget->item(index.row(), index.column()))
            label_5 = item->text();
    });
}

void add_window::delete_mark() {
    SlotGuard::run(this, [this] {
        if (!Notice::confirm(this, QStringLiteral("确定要删除吗？如果删除，已使用此标签的所有文件"
                                                  "将会失去此标签！")))
            return;
        QStringList current = rows();
        const auto lowest = current.lastIndexOf(label_5);
        if (lowest < 0)
            return;
        known_.append(current.takeAt(lowest));
        showRows(current);
    });
}

void add_window::save_to_json() {
    SlotGuard::run(this, [this] {
        try {
            const QStringList table = rows();
            tags_->change(
                [&](jsonq::JsonValue &doc) { tagstore::saveTagList(doc, table, known_); });
        } catch (const StoreError &e) {
            // Nothing was stored: the dialog stays open with the user's table so they can retry.
            Notice::show(this, QStringLiteral("保存失败，标签没有保存：%1").arg(e.reason()));
            return;
        }
        Notice::show(this, QStringLiteral("保存完成！"));
        close();
    });
}
