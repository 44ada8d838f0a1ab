#include "windows/Notice.h"

#include <QMessageBox>

namespace {

int shown = 0;

// A notice's text often holds a file name, a path or a reason with one: shown as it is, never as
// markup.
QMessageBox::StandardButton showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                    const QString &text, QMessageBox::StandardButtons buttons,
                                    const QString &more = QString()) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (!more.isEmpty())
        box.setInformativeText(more);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void Notice::show(QWidget *parent, const QString &text) {
    ++shown; // counted as it comes up: what runs while it is open sees it
    showBox(parent, QMessageBox::Information, QStringLiteral("通知"), text, QMessageBox::Yes);
}

bool Notice::confirm(QWidget *parent, const QString &text, const QString &more) {
    return showBox(parent, QMessageBox::Question, QStringLiteral("警告！"), text,
                   QMessageBox::Yes | QMessageBox::No, more) == QMessageBox::Yes;
}

bool Notice::ask(QWidget *parent, const QString &title, const QString &text) {
    return showBox(parent, QMessageBox::Question, title, text,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

int Notice::count() {
    return shown;
}
