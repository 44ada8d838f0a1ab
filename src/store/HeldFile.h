#pragma once

#include <QFile>
#include <QString>

// A file held open as it is now. Once a save has replaced it, its old content stays readable
// through file(), until this closes it. Only where a file held open can still be replaced (Linux);
// elsewhere nothing is held, and file() is null.
class HeldFile {
public:
    explicit HeldFile(const QString &path);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    QFile *file() { return file_.isOpen() ? &file_ : nullptr; }

private:
    QFile file_;
    int fd_ = -1;
};
