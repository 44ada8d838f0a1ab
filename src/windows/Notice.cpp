#include "windows/Notice.h"

#include <QMessageBox>

namespace {

int shown = 0;

// A notice's text often holds a file name, a path or a reason with one: shown as it is, never as
// markup.
QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                const QString &text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void Notice::show(QWidget *parent, const QString &text) {
    ++shown; // counted as it comes up: what runs while it is open sees it
    ask(parent, QMessageBox::Information, QStringLiteral("通知"), text, QMessageBox::Yes);
}

bool Notice::confirm(QWidget *parent, const QString &text) {
    return ask(parent, QMessageBox::Question, QStringLiteral("警告！"), text,
               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

int Notice::count() {
    return shown;
}
