#pragma once

#include <QApplication>

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

public slots:
    // The skin menu's slot: the sender's object name after "action" picks the sheet.
    void _slot_setStyle();

private:
    void switchSkin();
};
