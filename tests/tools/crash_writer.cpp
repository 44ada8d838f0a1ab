// Saves data files through JsonData for the crash-safety test, which kills it or limits it.
//
//   crash_writer loop TARGET A B   writes A, B, A, B... to TARGET until killed; prints "begin N"
//                                  before and "done N" after write N (0-based), unbuffered,
//                                  and pauses 2 ms between writes
//   crash_writer once TARGET A [LIMIT [keep-xfsz]]
//                                  writes A once under a file size limit of LIMIT bytes; prints
//                                  "done", or "failed KIND REASON" (KIND as in StoreError::Kind)
//                                  and exits with 1. SIGXFSZ is ignored (so the write fails with
//                                  EFBIG) unless keep-xfsz is given, when exceeding the limit kills
//                                  the process as the system would.
// A and B are files whose whole contents are written.
#include "store/JsonData.h"
#include "store/StoreError.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

std::string contents(const char *path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    return file.readAll().toStdString();
}

// Straight to the pipe, so a line the test reads after the kill was really printed before it.
void say(const std::string &line) {
    const std::string text = line + '\n';
#ifdef Q_OS_UNIX
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0)
        std::exit(2);
#else
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
#endif
}

const char *kindName(StoreError::Kind kind) {
    switch (kind) {
    case StoreError::Kind::Missing:
        return "Missing";
    case StoreError::Kind::Unreadable:
        return "Unreadable";
    case StoreError::Kind::NotUtf8:
        return "NotUtf8";
    case StoreError::Kind::Blank:
        return "Blank";
    case StoreError::Kind::NotJson:
        return "NotJson";
    case StoreError::Kind::CannotWrite:
        return "CannotWrite";
    case StoreError::Kind::BadShape:
        return "BadShape";
    }
    return "?";
}

int usage() {
    std::fprintf(stderr,
                 "usage: crash_writer loop TARGET A B | once TARGET A [LIMIT [keep-xfsz]]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4)
        return usage();
    const std::string mode = argv[1];
    const QString target = QString::fromLocal8Bit(argv[2]);

    if (mode == "loop" && argc == 5) {
        const std::string texts[2] = {contents(argv[3]), contents(argv[4])};
        for (unsigned long n = 0;; ++n) {
            say("begin " + std::to_string(n));
            try {
                JsonData::writeFile(target, texts[n % 2]);
            } catch (const StoreError &e) {
                say(std::string("failed ") + kindName(e.kind()) + ' ' + e.reason().toStdString());
                return 1;
            }
            say("done " + std::to_string(n));
            QThread::msleep(2); // lets some kills fall between saves
        }
    }

    if (mode == "once" && argc >= 4 && argc <= 6) {
        const std::string text = contents(argv[3]);
#ifdef Q_OS_UNIX
        if (argc >= 5) {
            if (argc == 5 || std::string(argv[5]) != "keep-xfsz")
                std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = std::strtoull(argv[4], nullptr, 10);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 2;
        }
#endif
        try {
            JsonData::writeFile(target, text);
        } catch (const StoreError &e) {
            say(std::string("failed ") + kindName(e.kind()) + ' ' + e.reason().toStdString());
            return 1;
        }
        say("done");
        return 0;
    }
    return usage();
}
