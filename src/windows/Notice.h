#pragma once

#include <QString>

class QWidget;

// The program's two message boxes.
class Notice {
public:
    // An information box titled "通知" with one Yes button, modal to `parent`.
    static void show(QWidget *parent, const QString &text);
    // A question titled "警告！" with Yes and No; true when the answer is Yes. `more`, when given,
    // is the box's informative text, below the question.
    static bool confirm(QWidget *parent, const QString &text, const QString &more = QString());
    // A question with its own title, Yes and No; true when the answer is Yes.
    static bool ask(QWidget *parent, const QString &title, const QString &text);
    // How many notices have been shown so far; start-up learns from it whether an operation has
    // told the user of a failure before start-up's own report of it came.
    static int count();
};
