#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A throw-away program folder that ProgramPaths points at for the life of the fixture.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();

    QString path() const { return dir_.path(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }

    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;
    bool exists(const QString &name) const;
    // Copies the White sheet and the icon from the source tree into Qss/.
    void installLooks() const;

    void writeData(const QByteArray &bytes) const { write(QStringLiteral("data.json"), bytes); }
    void writePaths(const QByteArray &bytes) const { write(QStringLiteral("path.json"), bytes); }
    QByteArray data() const { return read(QStringLiteral("data.json")); }
    QByteArray paths() const { return read(QStringLiteral("path.json")); }

private:
    QTemporaryDir dir_;
};
