#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <string>

// A realistic store made up from a seed: the same arguments give the same bytes on every machine.
// Names and tags mix Chinese and ASCII, names hold spaces, some hold characters above U+FFFF; every
// file carries 1 to 8 distinct tags, a few tags being far more common than the rest. `file_all`
// lists every name, `mark` is empty, and each path is "/home/user/资料/<name>".
struct GeneratedStore {
    std::string data;      // data.json in the stored text form
    std::string paths;     // path.json in the stored text form
    QStringList fileNames; // the keys of `file`, in stored order
    QStringList tags;      // `mark_all`, in stored order
};

GeneratedStore generateStore(int files, int tags = 1000, quint32 seed = 1);

// Writes data.json and path.json into the folder (created when missing) through the store's own
// writer. Throws StoreError when a file cannot be written.
void writeStore(const QString &folder, const GeneratedStore &store);
