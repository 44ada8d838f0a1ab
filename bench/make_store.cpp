// Writes a generated store into a folder, for profiling the program or startup_probe on it:
//   make_store FOLDER FILES
#include "StoreGenerator.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_store FOLDER FILES\n");
        return 2;
    }
    writeStore(QString::fromLocal8Bit(argv[1]), generateStore(QString(argv[2]).toInt()));
    return 0;
}
