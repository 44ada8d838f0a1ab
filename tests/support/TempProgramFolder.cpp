/*
 * Makes a temporary folder, points the process-wide ProgramPaths at it and resets that to an empty
 * path on destruction. Because the setting is shared, two fixtures must not overlap: the first to
 * go would reset the path for the other. Setup failures end the program through qFatal.
 */
#include "TempProgramFolder.h"

#include "store/ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

TempProgramFolder::TempProgramFolder() {
    if (!dir_.isValid())
        qFatal("cannot make a temporary program folder");
    ProgramPaths::set(dir_.path());
}

TempProgramFolder::~TempProgramFolder() {
    ProgramPaths::set(QString());
}

void TempProgramFolder::write(const QString &name, const QByteArray &bytes) const {
    const QString target = filePath(name);
    // Opening a file does not create its folders, so a name such as "sub/data.json" needs its
    // parent made first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
}

QByteArray TempProgramFolder::read(const QString &name) const {
    QFile file(filePath(name));
    // A file that cannot be opened reads the same as an empty one; exists() tells a missing file
    // from an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool TempProgramFolder::exists(const QString &name) const {
    return QFile::exists(filePath(name));
}

void TempProgramFolder::installLooks() const {
    const QDir source(QStringLiteral(QUORVEL_SOURCE_DIR));
    for (const char *name : {"Qss/qss.css", "Qss/icon/tag.ico"}) {
        QFile file(source.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing %s in the source tree", name);
        write(QString::fromLatin1(name), file.readAll());
    }
}
