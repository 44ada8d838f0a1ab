// The walk of a folder tree for entries of given names: nested folders, links not followed (a link
// loop ends), folders that cannot be read passed over, and a stop asked for midway.
#include "store/StoreError.h"
#include "store/TreeWalk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using tagstore::findEntriesNamed;

namespace {
// Makes an empty file, and first its parent folders, since opening a file does not create them. A
// failed QVERIFY here returns from touch alone: the test is marked failed but goes on.
void touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
// The answer to the walk's repeated question whether to go on, for tests that want the whole tree.
bool always(qint64) {
    return true;
}
} // namespace

// Each test builds its own tree in a QTemporaryDir that goes when the test returns, so the tests
// share nothing and need no order.
class TreeWalkTest : public QObject {
    Q_OBJECT
private slots:
    void findsNamesAtEveryDepth();
    void aLinkLoopEndsAndLinksAreNoEntries();
    void anUnreadableFolderIsPassedOver();
    void stopsWhenAsked();
    void aRootThatIsNoFolderFails();
};

void TreeWalkTest::findsNamesAtEveryDepth() {
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + "/a.txt");
    touch(root + "/x/y/a.txt");
    touch(root + "/x/.hidden");
    touch(root + "/x/报告.docx");
    touch(root + "/照片/inner/b.txt"); // a wanted folder is reported, and walked through
    touch(root + "/x/A.TXT");
    // The result maps a name to the folders that hold it, not to the paths of the entries:
    // x/y/a.txt is found as "a.txt" in root/x/y.
    const auto found =
        findEntriesNamed(root, {"a.txt", ".hidden", "报告.docx", "照片", "b.txt", "no"}, always);
    QVERIFY(found);
    // The test does not count on the order in which folders are visited, so the two places are
    // sorted before they are compared.
    QStringList where = found->value("a.txt");
    where.sort();
    QCOMPARE(where, (QStringList{root, root + "/x/y"}));
    QCOMPARE(found->value(".hidden"), QStringList{root + "/x"});
    QCOMPARE(found->value("报告.docx"), QStringList{root + "/x"});
    QCOMPARE(found->value("照片"), QStringList{root});
    QCOMPARE(found->value("b.txt"), QStringList{root + "/照片/inner"});
    QVERIFY(!found->contains("no"));
    QVERIFY(!found->contains("A.TXT")); // not wanted: exact names only
}

void TreeWalkTest::aLinkLoopEndsAndLinksAreNoEntries() {
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + "/d/a.txt");
    QVERIFY(QFile::link(root + "/d", root + "/d/loop"));      // d/loop -> d
    QVERIFY(QFile::link(root + "/d/a.txt", root + "/b.txt")); // a link named as a wanted file
    // Lies outside root, so far.txt could be reached only through the link root/out.
    QTemporaryDir outside;
    touch(outside.path() + "/far.txt");
    QVERIFY(QFile::link(outside.path(), root + "/out")); // a linked folder elsewhere
    const auto found = findEntriesNamed(root, {"a.txt", "b.txt", "loop", "out", "far.txt"}, always);
    QVERIFY(found);
    // One place only: had the walk gone through d/loop, the same file would be listed again under
    // root/d/loop.
    QCOMPARE(found->value("a.txt"), QStringList{root + "/d"});
    QVERIFY(!found->contains("b.txt"));
    QVERIFY(!found->contains("loop"));
    QVERIFY(!found->contains("out"));
    QVERIFY(!found->contains("far.txt"));
}

void TreeWalkTest::anUnreadableFolderIsPassedOver() {
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + "/open/a.txt");
    touch(root + "/shut/b.txt");
    // An empty permission set takes reading, writing and entering from the owner too.
    QFile::setPermissions(root + "/shut", QFileDevice::Permissions());
    // A process that may read everything (the superuser) still reads it; anyone else passes over.
    const bool readable =
        QDir(root + "/shut").isReadable() && !QDir(root + "/shut").entryList(QDir::Files).isEmpty();
    const auto found = findEntriesNamed(root, {"a.txt", "b.txt"}, always);
    // Given back before the first check, because a failing check returns at once and QTemporaryDir
    // could not empty a folder left shut.
    QFile::setPermissions(root + "/shut",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(found);
    QCOMPARE(found->value("a.txt"), QStringList{root + "/open"});
    QCOMPARE(found->contains("b.txt"), readable);
}

void TreeWalkTest::stopsWhenAsked() {
    QTemporaryDir dir;
    // 3000 files over seven folders, named 0 to 6, so the walk gets past the 1024 entries at which
    // it is stopped below. File f1 goes to folder 1, as 1 % 7 is 1.
    for (int i = 0; i < 3000; ++i)
        touch(dir.path() + QStringLiteral("/%1/f%2").arg(i % 7).arg(i));
    QList<qint64> asked;
    // Agrees at 0 and refuses at 1024. A stopped walk gives no result at all, not the part found
    // so far.
    const auto stopped = findEntriesNamed(dir.path(), {"f1"}, [&asked](qint64 seen) {
        asked << seen;
        return seen < 1024;
    });
    QVERIFY(!stopped);
    // The first question comes before any entry is counted, the next at 1024, and none follows the
    // refusal.
    QCOMPARE(asked, (QList<qint64>{0, 1024}));
    QList<qint64> before;
    QVERIFY(!findEntriesNamed(dir.path(), {"f1"}, [&before](qint64 seen) {
        before << seen;
        return false;
    }));
    // Refused at the first question, the walk ends there without asking again.
    QCOMPARE(before, QList<qint64>{0});
    const auto whole = findEntriesNamed(dir.path(), {"f1"}, always);
    QVERIFY(whole);
    QCOMPARE(whole->value("f1"), QStringList{dir.path() + "/1"});
}

void TreeWalkTest::aRootThatIsNoFolderFails() {
    QTemporaryDir dir;
    touch(dir.path() + "/file");
    // A path that does not exist, a file, and an empty path: each must throw instead of giving an
    // empty result, which would read as "nothing found".
    for (const QString &root : {dir.path() + "/gone", dir.path() + "/file", QString()}) {
        try {
            findEntriesNamed(root, {"a"}, always);
            QFAIL(qPrintable("no folder must fail: " + root));
        } catch (const StoreError &e) {
            // Either kind will do: the test does not fix which of the three roots gives which.
            QVERIFY(e.kind() == StoreError::Kind::Missing ||
                    e.kind() == StoreError::Kind::Unreadable);
            QVERIFY(!e.reason().isEmpty());
        }
    }
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TreeWalkTest)
#include "tst_tree_walk.moc"
