// Listing the folder the folder window shows: every entry, hidden ones and subfolders included,
// "." and ".." left out, names the file system holds in no valid encoding kept apart from stored
// names, and "cannot be listed" for a folder that is missing, no folder, or closed to us.
#include "StoreSteps.h"
#include "store/DirectoryListing.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <string>
#include <windows.h>
#endif

using namespace tagstore;

namespace {

enum class Target { Folder, Missing, AFile, EmptyPath, Unreadable };

// Creates the entries in `dir`: a name ending in "/" is a subfolder, one holding "\xff" is made
// from its raw bytes (not UTF-8).
bool create(const QString &dir, const QList<QByteArray> &entries) {
    for (const QByteArray &entry : entries) {
        const QByteArray path = QFile::encodeName(dir) + '/' + entry;
#ifdef Q_OS_UNIX
        const bool made = entry.endsWith('/')
                              ? ::mkdir(path.constData(), 0755) == 0
                              : ::close(::open(path.constData(), O_CREAT | O_WRONLY, 0644)) == 0;
#else
        const QString name = QString::fromUtf8(path);
        const bool made =
            entry.endsWith('/') ? QDir().mkdir(name) : QFile(name).open(QIODevice::WriteOnly);
#endif
        if (!made)
            return false;
    }
    return true;
}

#ifdef Q_OS_UNIX
// listDirectory() with the rights of the user nobody, then the superuser's again.
std::optional<QStringList> listedAsNobody(const QString &path) {
    if (::seteuid(65534) != 0)
        throw std::runtime_error("cannot list as nobody");
    struct Restore {
        ~Restore() {
            if (::seteuid(0) != 0)
                qFatal("cannot become the superuser again");
        }
    } restore;
    return listDirectory(path);
}
#endif

QStringList sorted(QStringList names) {
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Target)

class DirectoryListingTest : public QObject {
    Q_OBJECT
private slots:
    void lists_data();
    void lists();
    void aNameInNoValidEncodingStaysApart();
    void bytesThatAreNoUtf8_data();
    void bytesThatAreNoUtf8();
    void largeFolders_data();
    void largeFolders();
};

void DirectoryListingTest::lists_data() {
    QTest::addColumn<Target>("target");
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QStringList>("names"); // in any order

    QTest::newRow("files, subfolders and hidden entries, without . and ..")
        << Target::Folder
        << QList<QByteArray>{"a.txt", ".hidden", "sub/", ".hidden dir/", "\xe6\xa0\x87 b.doc"}
        << true << QStringList{"a.txt", ".hidden", "sub", ".hidden dir", "标 b.doc"};
    QTest::newRow("an empty folder")
        << Target::Folder << QList<QByteArray>{} << true << QStringList{};
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    // Windows' file systems (and Wine's view of any) hold one of the two: the second is the first.
    QTest::newRow("names differing in case only")
        << Target::Folder << QList<QByteArray>{"Read.md", "read.md"} << true
        << QStringList{"Read.md", "read.md"};
#endif
    QTest::newRow("a missing folder")
        << Target::Missing << QList<QByteArray>{} << false << QStringList{};
    QTest::newRow("a file, not a folder")
        << Target::AFile << QList<QByteArray>{} << false << QStringList{};
    QTest::newRow("an empty path (a cancelled chooser)")
        << Target::EmptyPath << QList<QByteArray>{} << false << QStringList{};
    QTest::newRow("a folder closed to us")
        << Target::Unreadable << QList<QByteArray>{"a.txt"} << false << QStringList{};
}

void DirectoryListingTest::lists() {
    QFETCH(Target, target);
    QFETCH(QList<QByteArray>, entries);
    QFETCH(bool, listed);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(create(folder, entries));

    QString asked = folder;
    switch (target) {
    case Target::Folder:
        break;
    case Target::Missing:
        asked = dir.filePath(QStringLiteral("gone"));
        break;
    case Target::AFile:
        asked = dir.filePath(QStringLiteral("file.txt"));
        QVERIFY(QFile(asked).open(QIODevice::WriteOnly));
        break;
    case Target::EmptyPath:
        asked = QString();
        break;
    case Target::Unreadable:
#ifdef Q_OS_UNIX
        QVERIFY(QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
#else
        QSKIP("folder permissions are set with chmod here");
#endif
        break;
    }

    std::optional<QStringList> got;
#ifdef Q_OS_UNIX
    // The superuser lists every folder, closed or not: as root (a CI container, say) the folder is
    // listed as nobody, to whom the temporary folder is opened (whatever groups nobody is in then)
    // and the closed one stays closed.
    if (target == Target::Unreadable && ::geteuid() == 0) {
        QVERIFY(QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ExeGroup | QFileDevice::ExeOther));
        got = listedAsNobody(asked);
    } else
#endif
        got = listDirectory(asked);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(bool(got), listed);
    if (got)
        QCOMPARE(sorted(*got), sorted(names));
}

// The name is listed, so the folder window shows it, and in a form no stored name equals unless
// it spells the same: on Linux the undecodable byte becomes a lone surrogate U+DC80..U+DCFF, on
// Windows the lone surrogate stays (FolderListing compares it again as text).
void DirectoryListingTest::aNameInNoValidEncodingStaysApart() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(create(dir.path(), {"good.txt"}));
#if defined(Q_OS_LINUX)
    QVERIFY(create(dir.path(), {QByteArray("bad\xff.txt")}));
    const QChar stands(0xdcff);
#elif defined(Q_OS_WIN)
    const std::wstring name = dir.path().toStdWString() + L"/bad" + wchar_t(0xd800) + L".txt";
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        // NTFS takes such a name; Wine keeps names as UTF-8 on a Unix file system and cannot.
        QSKIP("this file system takes no name that is not valid UTF-16");
    CloseHandle(file);
    const QChar stands(0xd800);
#else
    QSKIP("names in no valid encoding are made on Linux and Windows");
    const QChar stands;
#endif
    const std::optional<QStringList> got = listDirectory(dir.path());
    QVERIFY(got);
    QCOMPARE(got->size(), 2);
    QVERIFY(got->contains(QStringLiteral("good.txt")));
    const QString bad = got->at(got->indexOf(QStringLiteral("good.txt")) == 0 ? 1 : 0);
    QCOMPARE(bad, QStringLiteral("bad") + stands + QStringLiteral(".txt"));
}

// Every byte that is no part of valid UTF-8 stands for itself, so names that differ only there are
// listed apart (decoding would make both U+FFFD), and only such a name counts as undecoded.
void DirectoryListingTest::bytesThatAreNoUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<bool>("undecoded");
    const auto lone = [](std::initializer_list<ushort> units) {
        QString s;
        for (const ushort u : units)
            s += QChar(u);
        return s;
    };
    QTest::newRow("one twin") << QByteArray("bad\xff\xfename.txt")
                              << QStringLiteral("bad") + lone({0xdcff, 0xdcfe}) +
                                     QStringLiteral("name.txt")
                              << true;
    QTest::newRow("the other twin")
        << QByteArray("bad\xfe\xffname.txt")
        << QStringLiteral("bad") + lone({0xdcfe, 0xdcff}) + QStringLiteral("name.txt") << true;
    QTest::newRow("valid UTF-8 as it is")
        << QByteArray("\xe6\x96\x87\xe4\xbb\xb6 na\xc3\xafve \xf0\x9f\x98\x80.txt")
        << QStringLiteral("文件 naïve 😀.txt") << false;
    QTest::newRow("a replacement character of its own")
        << QByteArray("a\xef\xbf\xbd.txt") << QStringLiteral("a\uFFFD.txt") << false;
    QTest::newRow("valid around a bad byte")
        << QByteArray("\xe6\x96\x87\x80\xe4\xbb\xb6")
        << QStringLiteral("文") + lone({0xdc80}) + QStringLiteral("件") << true;
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << lone({0xdcc0, 0xdcaf}) << true;
    QTest::newRow("an encoded surrogate")
        << QByteArray("x\xed\xa0\x80") << QStringLiteral("x") + lone({0xdced, 0xdca0, 0xdc80})
        << true;
    QTest::newRow("cut short at the end")
        << QByteArray("x\xe6\x96") << QStringLiteral("x") + lone({0xdce6, 0xdc96}) << true;
    QTest::newRow("beyond U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << lone({0xdcf4, 0xdc90, 0xdc80, 0xdc80}) << true;
}

void DirectoryListingTest::bytesThatAreNoUtf8() {
#ifndef Q_OS_LINUX
    QSKIP("only Linux file names are bytes in any encoding");
#endif
    QFETCH(QByteArray, bytes);
    QFETCH(QString, listed);
    QFETCH(bool, undecoded);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(create(dir.path(), {bytes}));
    const std::optional<QStringList> got = listDirectory(dir.path());
    QVERIFY(got);
    QCOMPARE(*got, QStringList{listed});
    QCOMPARE(isUndecodedName(got->first()), undecoded);
}

// A large folder is read partly on a second thread: every entry comes once, in the order the
// platform yields them, whatever the size around the point where that thread takes over; a
// failure of the caller's own work there stops the listing and reaches the caller.
void DirectoryListingTest::largeFolders_data() {
    QTest::addColumn<int>("entries");
    QTest::newRow("just below where a second thread takes over") << 4095;
    QTest::newRow("just where it would") << 4096;
    QTest::newRow("just past it") << 4097;
    QTest::newRow("many batches") << 12345;
}

void DirectoryListingTest::largeFolders() {
    QFETCH(int, entries);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<QByteArray> names;
    for (int i = 0; i < entries; ++i)
        names << "\xE6\x96\x87\xE4\xBB\xB6 " + QByteArray::number(i) + ".txt";
    QVERIFY(create(dir.path(), names));
    QStringList platformOrder;
    QDirIterator it(dir.path(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        platformOrder << it.fileName();
    }
    QCOMPARE(platformOrder.size(), entries);
    const std::optional<QStringList> got = listDirectory(dir.path());
    QVERIFY(got);
    QCOMPARE(*got, platformOrder);

    int taken = 0;
    QVERIFY_EXCEPTION_THROWN(forEachEntry(dir.path(),
                                          [&](QString) {
                                              if (++taken == entries - 2)
                                                  throw std::runtime_error("stop");
                                          }),
                             std::runtime_error);
    QCOMPARE(taken, entries - 2);
}

QTEST_GUILESS_MAIN(DirectoryListingTest)
#include "tst_directory_listing.moc"
