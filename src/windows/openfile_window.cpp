#include "windows/openfile_window.h"

#include "windows/Notice.h"
#include "windows/PathOpener.h"
#include "windows/SlotGuard.h"
#include "windows/WindowSetup.h"

#include <QFileInfo>

openfile_window::openfile_window() {
    setupUi(this);
    WindowSetup::prepare(this);
    connect(pushButton, &QPushButton::clicked, this, &openfile_window::open_file);
    connect(pushButton_2, &QPushButton::clicked, this, &QDialog::close);
}

void openfile_window::open_file() {
    SlotGuard::run(this, [this] {
        // Handed over exactly as the user left it: separators and spaces as typed.
        const QString path = lineEdit->text();
        // The browser would open some default folder for an empty argument and report a missing
        // path only in its own window, if at all; the user must learn that this path is wrong.
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            notifyFailure();
            return;
        }
        PathOpener::open(path, this, [this](bool opened) {
            if (!opened)
                SlotGuard::run(this, [this] { notifyFailure(); });
        });
    });
}

void openfile_window::notifyFailure() {
    Notice::show(this, QStringLiteral("打开失败！请检查路径！"));
}
