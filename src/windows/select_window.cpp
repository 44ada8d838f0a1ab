/*
 * Opens the three function windows from the main window's buttons and keeps the latest in `form`.
 * Each is fully constructed before it replaces the earlier one, so a constructor that throws
 * leaves that one in place.
 */
#include "windows/select_window.h"

#include "store/StoreError.h"
#include "windows/Notice.h"
#include "windows/SlotGuard.h"
#include "windows/WindowSetup.h"
#include "windows/add_window.h"
#include "windows/edit_window.h"
#include "windows/search_window.h"

select_window::select_window() {
    setupUi(this);
    WindowSetup::prepare(this);
    connect(pushButton_3, &QPushButton::clicked, this, &select_window::add_show);
    connect(pushButton_2, &QPushButton::clicked, this, &select_window::edit_show);
    connect(pushButton, &QPushButton::clicked, this, &select_window::search_show);
}

select_window::~select_window() = default;

void select_window::add_show() {
    SlotGuard::run(this, [this] {
        std::unique_ptr<QDialog> window;
        try {
            window = std::make_unique<add_window>();
        } catch (const StoreError &e) {
            Notice::show(this, QStringLiteral("无法读取标签数据：%1").arg(e.reason()));
            return;
        }
        form = std::move(window);
        form->show();
    });
}

// Needs no catch of its own for StoreError, unlike the other two openers, which turn it into a
// notice here.
void select_window::edit_show() {
    SlotGuard::run(this, [this] {
        form = std::make_unique<edit_window>();
        form->show();
    });
}

void select_window::search_show() {
    SlotGuard::run(this, [this] {
        std::unique_ptr<QDialog> window;
        try {
            window = std::make_unique<search_window>();
        } catch (const StoreError &) {
            // Every StoreError gets this same hint, an unreadable document included; `add_show`
            // gives the reason instead.
            Notice::show(this, QStringLiteral("请先自定义标签！"));
            return;
        }
        form = std::move(window);
        form->show();
    });
}
