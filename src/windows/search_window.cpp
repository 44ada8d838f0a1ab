/*
 * Fills one left list and one result table in two ways. In mode "0" the list holds file names and
 * a click puts that file's tags in the table; in mode "1" it holds tags, a click adds one to the
 * selected list, and a search turns that list into files in the same table. Handlers branch on
 * `label_8`, so `enterMode` changes it together with the widgets. Tags come from `tags_` when they
 * are needed, paths from a separate document. In the slots a StoreError ends in a notice; the
 * constructor lets it through to the opener.
 */
#include "windows/search_window.h"

#include "rules/TagCounts.h"
#include "rules/TagList.h"
#include "rules/TagSearch.h"
#include "store/ProgramPaths.h"
#include "store/StoreError.h"
#include "windows/ChoiceItems.h"
#include "windows/CountTooltips.h"
#include "windows/ItemKeys.h"
#include "windows/ListFilter.h"
#include "windows/MovedFileSearch.h"
#include "windows/Notice.h"
#include "windows/PathOpener.h"
#include "windows/SlotGuard.h"
#include "windows/TableCells.h"
#include "windows/WindowSetup.h"
#include "windows/openfile_window.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidgetItem>
#include <QMenu>
#include <QModelIndex>
#include <optional>

search_window::search_window()
    : label_8(QStringLiteral("0")), tags_(CachedDocument::of(ProgramPaths::json_path())) {
    setupUi(this);
    WindowSetup::prepare(this);
    connect(pushButton, &QPushButton::clicked, this, &search_window::search_by_filename);
    connect(pushButton_2, &QPushButton::clicked, this, &search_window::search_by_markname);
    connect(pushButton_3, &QPushButton::clicked, this, &search_window::start_search);
    connect(pushButton_4, &QPushButton::clicked, this, &search_window::clear_search);
    connect(listWidget, &QListWidget::itemClicked, this, &search_window::list1_clicked);
    connect(listWidget, &QListWidget::itemDoubleClicked, this, &search_window::list1_doubleclicked);
    connect(listWidget_2, &QListWidget::itemDoubleClicked, this,
            &search_window::list2_doubleclicked);
    connect(tableWidget, &QTableWidget::doubleClicked, this, &search_window::tab_double_clicked);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every entry is one line of text; without this the first layout of a long list measures
    // each entry on its own.
    listWidget->setUniformItemSizes(true);
    // Even so, the list's layout visits every entry (80 ms for a million names). Laid out a few
    // thousand at a time, the window shows the first screen at once and the rest follows within
    // the next moments, as the event loop turns.
    listWidget->setLayoutMode(QListView::Batched);
    listWidget->setBatchSize(4096);
    // The keyboard does what the mouse does: Return on an entry of either list or on a cell acts
    // as a double-click on it (and never reaches "文件名筛选", the window's first button), and
    // moving to another name in file-name mode shows its tags as a click does.
    ItemKeys::watch(
        listWidget,
        [this](const QModelIndex &current) {
            if (QListWidgetItem *item = listWidget->item(current.row()))
                returnOnEntry(item);
        },
        [this](const QModelIndex &current) {
            // `list1_clicked` also chooses the entry. Without this test, moving down through five
            // tags with the arrow keys would put all five into the selected list.
            if (label_8 == QLatin1String("0"))
                if (QListWidgetItem *item = listWidget->item(current.row()))
                    list1_clicked(item);
        });
    ItemKeys::watch(
        listWidget_2,
        [this](const QModelIndex &current) {
            if (QListWidgetItem *item = listWidget_2->item(current.row()))
                list2_doubleclicked(item);
        },
        nullptr);
    ItemKeys::watch(
        tableWidget,
        [this](const QModelIndex &current) {
            // A valid index may still have no item behind it, as after `clearContents()`;
            // `tab_double_clicked` deals with that case itself.
            if (current.isValid())
                tab_double_clicked(current);
        },
        nullptr);
    // Return in the filter acts on the first entry it shows as Return on that entry does.
    filter_ = new ListFilter(listWidget, this);
    connect(filter_, &ListFilter::firstEntryChosen, this, &search_window::returnOnEntry);

    action_exclude = new QAction(QStringLiteral("排除此标签"), this);
    action_exclude->setObjectName(QStringLiteral("action_exclude"));
    connect(action_exclude, &QAction::triggered, this, &search_window::exclude_tag);
    action_include = new QAction(QStringLiteral("选择此标签"), this);
    action_include->setObjectName(QStringLiteral("action_include"));
    connect(action_include, &QAction::triggered, this, &search_window::include_tag);
    listWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listWidget, &QWidget::customContextMenuRequested, this, &search_window::showListMenu);

    action_reveal = new QAction(QStringLiteral("打开所在文件夹"), this);
    action_reveal->setObjectName(QStringLiteral("action_reveal"));
    connect(action_reveal, &QAction::triggered, this, &search_window::reveal_folder);
    action_copy_path = new QAction(QStringLiteral("复制路径"), this);
    action_copy_path->setObjectName(QStringLiteral("action_copy_path"));
    connect(action_copy_path, &QAction::triggered, this, &search_window::copy_path);
    action_relocate = new QAction(QStringLiteral("查找已移动的文件…"), this);
    action_relocate->setObjectName(QStringLiteral("action_relocate"));
    connect(action_relocate, &QAction::triggered, this, &search_window::relocate_files);
    // Needed before the first file menu opens: `addFileActions` asks it whether a search is
    // running.
    relocation_ = std::make_unique<MovedFileSearch>(this);
    tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableWidget, &QWidget::customContextMenuRequested, this, &search_window::showTableMenu);
    countTips_ = new CountTooltips(listWidget, [this]() -> std::optional<QHash<QString, int>> {
        if (label_8 != QLatin1String("1"))
            return std::nullopt; // file names carry no count
        return tagstore::filesPerTag(tags_->read());
    });
    // Comes last because it uses `filter_` and `countTips_`, which have no usable object before
    // the lines above. It is called without the notifying wrapper, so a read failure leaves the
    // constructor.
    enterMode(Mode::FileNames);
}

// Defined here, where MovedFileSearch is a complete type; the header just declares it, and
// `unique_ptr` cannot delete an incomplete type.
search_window::~search_window() = default;

void search_window::notifyUnreadable(const StoreError &e) {
    Notice::show(this, QStringLiteral("无法读取标签数据：%1").arg(e.reason()));
}

void search_window::enterMode(Mode mode) {
    const bool tags = mode == Mode::Tags;
    // Also drops `resultsAreFiles_`, so rows from the previous mode cannot bring up a file menu in
    // the new one.
    clearResults();
    label_8 = tags ? QStringLiteral("1") : QStringLiteral("0");
    label_3->setText(tags ? QStringLiteral("标签名筛选模式") : QStringLiteral("文件名筛选模式"));
    filter_->reset();
    listWidget->clear();
    const QList<QWidget *> tagModeOnly{listWidget_2, line_2, label_2, pushButton_3, pushButton_4};
    for (QWidget *w : tagModeOnly)
        w->setVisible(tags);
    label->setText(tags ? QStringLiteral("全部标签") : QStringLiteral("文件列表"));
    if (tags)
        label_2->setText(QStringLiteral("已选择的标签"));

    // From here on a StoreError may leave the method. By then the left list is empty and `label_8`
    // names the new mode, so no entry of the old mode is left to be handled under the new one's
    // rules.
    const jsonq::JsonValue &doc = tags_->read();
    const QStringList entries = tags ? tagstore::storedTags(doc) : tagstore::publishedNames(doc);
    listWidget->addItems(entries);
    // The filter gets the same strings in the same order as the list's rows. Anyone who changes
    // how the list is filled has to keep the two in step.
    filter_->setEntries(entries);
    countTips_->stale();
}

// Catches StoreError inside the guard so that the user is told the reason. After a failure the
// window stays in the mode asked for, with an empty left list.
void search_window::enterModeOrNotify(Mode mode) {
    SlotGuard::run(this, [&] {
        try {
            enterMode(mode);
        } catch (const StoreError &e) {
            notifyUnreadable(e);
        }
    });
}

void search_window::search_by_filename() {
    enterModeOrNotify(Mode::FileNames);
}

void search_window::search_by_markname() {
    enterModeOrNotify(Mode::Tags);
}

// Serves both modes. The text is chosen even in file-name mode, where the selected list is hidden;
// `enterMode` empties that list before it shows it, so file names gathered this way do not get
// into a tag search.
void search_window::list1_clicked(QListWidgetItem *item) {
    SlotGuard::run(this, [&] {
        const QString text = item->text();
        choose({text, false});

        try {
            // Without a list for this text the table and `resultsAreFiles_` stay as they are. In
            // tag mode the results of the last search thus remain while further tags are being
            // chosen.
            const std::optional<QStringList> tags = tagstore::fileTags(tags_->read(), text);
            if (tags) {
                TableCells::showList(tableWidget, *tags);
                resultsAreFiles_ = false;
            }
        } catch (const StoreError &e) {
            notifyUnreadable(e);
            return;
        }
        tableWidget->setHorizontalHeaderLabels({QStringLiteral("搜索结果")});
    });
}

// Removes the entry by its value, tag and excluded flag together, and rebuilds the list from what
// remains, instead of taking a row out of the widget.
void search_window::list2_doubleclicked(QListWidgetItem *item) {
    SlotGuard::run(this, [&] {
        const QList<tagstore::TagChoice> remaining = tagstore::withoutChoice(
            ChoiceItems::choices(listWidget_2), ChoiceItems::choiceOf(item));
        // `item` belongs to the list being emptied: nothing of it is used past this point.
        ChoiceItems::show(listWidget_2, remaining);
    });
}

// The search finishes before the table is touched, so a failed read leaves the earlier results on
// screen together with their flag.
void search_window::start_search() {
    SlotGuard::run(this, [this] {
        QStringList found;
        try {
            QStringList wanted, excluded;
            // Splits the choices by their flag: a and c chosen and b excluded gives wanted {a, c}
            // and excluded {b}.
            for (const tagstore::TagChoice &choice : ChoiceItems::choices(listWidget_2))
                (choice.excluded ? excluded : wanted) << choice.tag;
            found = tagstore::filesWithTags(tags_->read(), wanted, excluded);
        } catch (const StoreError &e) {
            notifyUnreadable(e);
            return;
        }
        tableWidget->clearContents();
        tableWidget->setHorizontalHeaderLabels({QStringLiteral("搜索结果")});
        // Has to be set before the no-result text is appended. After that `found` has one entry
        // even when nothing matched, and the text would be taken for a file name.
        resultsAreFiles_ = !found.isEmpty();
        if (found.isEmpty())
            found << QStringLiteral("未搜索到满足要求的文件！");
        TableCells::showList(tableWidget, found);
    });
}

void search_window::clear_search() {
    SlotGuard::run(this, [this] { clearResults(); });
}

void search_window::clearResults() {
    resultsAreFiles_ = false;
    tableWidget->clearContents();
    listWidget_2->clear();
}

// In tag mode a double-click does no more than its click, since a tag has no path to open.
void search_window::list1_doubleclicked(QListWidgetItem *item) {
    SlotGuard::run(this, [&] {
        if (label_8 != QLatin1String("0"))
            return;
        showOpenDialog(item->text());
    });
}

void search_window::returnOnEntry(QListWidgetItem *item) {
    // A double-click counts as a click on the entry first.
    listWidget->setCurrentItem(item);
    // In file-name mode this shows the tags and the next call opens the path dialog. In tag mode
    // the next call returns at once, so Return just chooses the tag.
    list1_clicked(item);
    list1_doubleclicked(item);
}

// Acts in tag mode, where cells can hold file names; in file-name mode they hold tags.
// `resultsAreFiles_` is not asked here: the no-result text is looked up like a name, and a text
// without a stored path gets the notice in `showOpenDialog`.
void search_window::tab_double_clicked(const QModelIndex &index) {
    SlotGuard::run(this, [&] {
        if (label_8 != QLatin1String("1"))
            return;
        const QTableWidgetItem *cell = tableWidget->item(index.row(), index.column());
        if (!cell) {
            Notice::show(this, QStringLiteral("出错了！"));
            return;
        }
        showOpenDialog(cell->text());
    });
}

void search_window::showOpenDialog(const QString &name) {
    std::optional<QString> path;
    try {
        path = tagstore::storedPath(CachedDocument::of(ProgramPaths::file_path())->read(), name);
    } catch (const StoreError &) {
        // Unreadable path document or missing entry: both get the one notice below.
    }
    if (!path) {
        Notice::show(this, QStringLiteral("出错了！"));
        return;
    }
    // Built in a local first, so an exception while it is being set up leaves the dialog in `form`
    // alone. The assignment below then destroys that earlier dialog, even if it is still open.
    auto dialog = std::make_unique<openfile_window>();
    dialog->lineEdit->setText(QDir::toNativeSeparators(*path));
    form = std::move(dialog);
    form->show();
}

void search_window::choose(const tagstore::TagChoice &choice) {
    const QList<tagstore::TagChoice> before = ChoiceItems::choices(listWidget_2);
    const QList<tagstore::TagChoice> now = tagstore::withChoice(before, choice);
    // Rebuilds the list just when something changed. With a already wanted, choosing a again
    // leaves it untouched, while excluding a replaces the entry and redraws.
    if (now != before)
        ChoiceItems::show(listWidget_2, now);
}

void search_window::showListMenu(const QPoint &pos) {
    SlotGuard::run(this, [&] {
        QListWidgetItem *item = listWidget->itemAt(pos);
        // Makes the entry under the pointer current, because the exclude and include actions work
        // on the current item and know nothing of `pos`. Where `pos` hits no entry, as it may with
        // the menu key, the current one is used.
        if (item)
            listWidget->setCurrentItem(item);
        else
            item = listWidget->currentItem();
        if (!item)
            return;
        // The menu lives until this call ends. The actions belong to the window, so they outlast
        // it and can be added to the next menu.
        QMenu menu(this);
        if (label_8 == QLatin1String("1"))
            menu.addActions({action_exclude, action_include});
        else
            addFileActions(menu, item->text());
        // Both points are in viewport coordinates, hence the mapping from the viewport. A menu
        // opened away from any entry appears over the entry it applies to.
        const QPoint at = listWidget->itemAt(pos) ? pos : listWidget->visualItemRect(item).center();
        menu.exec(listWidget->viewport()->mapToGlobal(at));
    });
}

// Works on the current item, which `showListMenu` has set. Unlike including a tag, this leaves the
// result table alone. The mode test matters because the slot is public and may be called without
// the menu.
void search_window::exclude_tag() {
    SlotGuard::run(this, [this] {
        if (label_8 != QLatin1String("1"))
            return;
        if (const QListWidgetItem *item = listWidget->currentItem())
            choose({item->text(), true});
    });
}

// Goes through `list1_clicked` so that both ways of choosing a tag have the same effect on the
// table; the guard is in there too.
void search_window::include_tag() {
    if (label_8 != QLatin1String("1"))
        return;
    if (QListWidgetItem *item = listWidget->currentItem())
        list1_clicked(item);
}

// Has to run before the menu is shown: the slots of these actions take no argument and find their
// file through `menuName_`.
void search_window::addFileActions(QMenu &menu, const QString &name) {
    menuName_ = name;
    menu.addActions({action_reveal, action_copy_path});
    menu.addSeparator();
    menu.addAction(action_relocate);
    // Set at each opening, so the entry becomes available again after a running search has ended.
    action_relocate->setEnabled(!relocation_->running());
}

void search_window::showTableMenu(const QPoint &pos) {
    SlotGuard::run(this, [&] {
        // In tag mode the table may also hold the no-result text, blank rows or a file's tags. The
        // flag keeps the file menu away from those.
        if (label_8 != QLatin1String("1") || !resultsAreFiles_)
            return;
        QModelIndex at = tableWidget->indexAt(pos);
        if (at.isValid())
            tableWidget->setCurrentIndex(at);
        else
            at = tableWidget->currentIndex();
        // Empty for an invalid index and also for a valid cell that has no item; neither gives a
        // name to work with.
        const QTableWidgetItem *cell =
            at.isValid() ? tableWidget->item(at.row(), at.column()) : nullptr;
        if (!cell)
            return;
        QMenu menu(this);
        addFileActions(menu, cell->text());
        const QPoint where =
            tableWidget->indexAt(pos).isValid() ? pos : tableWidget->visualRect(at).center();
        menu.exec(tableWidget->viewport()->mapToGlobal(where));
    });
}

// Looks the path up when an action is triggered, not when the menu opens. Callers just stop on an
// empty result, because the user has already been told.
std::optional<QString> search_window::menuPath() {
    std::optional<QString> path;
    try {
        path =
            tagstore::storedPath(CachedDocument::of(ProgramPaths::file_path())->read(), menuName_);
    } catch (const StoreError &) {
        // Unreadable path document or missing entry: both get the one notice below, as a
        // double-click on the name does.
    }
    if (!path)
        Notice::show(this, QStringLiteral("出错了！"));
    return path;
}

void search_window::reveal_folder() {
    SlotGuard::run(this, [this] {
        const std::optional<QString> path = menuPath();
        if (!path)
            return;
        // `path()` cuts the last component off the text: "/a/x.txt" gives "/a". The file itself
        // need not exist any more for its folder to be opened.
        PathOpener::open(QDir::toNativeSeparators(QFileInfo(*path).path()), this,
                         [this](bool opened) {
                             // Has a guard of its own, so it does not depend on the outer one
                             // still being active when the outcome arrives.
                             if (!opened)
                                 SlotGuard::run(this, [this] {
                                     Notice::show(this, QStringLiteral("打开失败！请检查路径！"));
                                 });
                         });
    });
}

// Copies the path in the form the open dialog shows, with native separators. Without a path the
// clipboard keeps its content.
void search_window::copy_path() {
    SlotGuard::run(this, [this] {
        if (const std::optional<QString> path = menuPath())
            QGuiApplication::clipboard()->setText(QDir::toNativeSeparators(*path));
    });
}

void search_window::relocate_files() {
    SlotGuard::run(this, [this] { relocation_->start(); });
}
