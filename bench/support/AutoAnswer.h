#pragma once

#include <QObject>

// Answers every message box the moment its own event loop starts, so a benchmark can press the
// buttons that end in a notice and time the work, not a person.
class AutoAnswer : public QObject {
public:
    AutoAnswer();
    ~AutoAnswer() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
