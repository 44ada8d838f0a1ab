#include "windows/Notice.h"

#include <QMessageBox>

void Notice::show(QWidget *parent, const QString &text) {
    QMessageBox::information(parent, QStringLiteral("通知"), text, QMessageBox::Yes);
}

bool Notice::confirm(QWidget *parent, const QString &text) {
    return QMessageBox::question(parent, QStringLiteral("警告！"), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
