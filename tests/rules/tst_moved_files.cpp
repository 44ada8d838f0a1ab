// Which stored paths no longer exist, and the new path each moved name gets from the folders a walk
// found it in: once, several times or not at all.
#include "rules/MovedFiles.h"
#include "store/StoreError.h"
#include "json/JsonParser.h"
#include "json/JsonWriter.h"

#include "DocumentText.h"
#include <QSet>
#include <QtTest>

using namespace tagstore;
using jsonq::JsonValue;
using jsonq::parseJson;
using jsonq::storeText;

namespace {
using testdoc::parse;
using Folders = QHash<QString, QStringList>;
} // namespace

// Runs stored documents through the three steps of a relocation and checks the counts and the
// written text. storedPaths collects the paths from a parsed document, movedPaths keeps those its
// predicate says do not exist, and relocatePaths rewrites the document in place from the folders
// found for each name. The steps share no state but the document and the list between them, so a
// document may change after the list was made; one test does just that. Another gives documents
// whose root is not an object, which must be refused unchanged.
class MovedFilesTest : public QObject {
    Q_OBJECT
private slots:
    void relocate_data();
    void relocate();
    void aPathChangedMeanwhileIsLeftAlone();
    void noObjectIsRefused();
};

void MovedFilesTest::relocate_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("existing"); // the stored paths that still exist
    QTest::addColumn<Folders>("folders");      // what the walk found
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QList<int>>("counts"); // relocated, ambiguous, not found

    // With only /keep/b.txt existing, a.txt is the one moved name, so the counts of such a row add
    // up to 1.
    const QByteArray two = R"({"a.txt": "/old/a.txt", "b.txt": "/keep/b.txt"})";
    QTest::newRow("found once: the new path, in its place")
        << two << QStringList{"/keep/b.txt"} << Folders{{"a.txt", {"/new/sub"}}}
        << QByteArray(R"({"a.txt": "/new/sub/a.txt", "b.txt": "/keep/b.txt"})")
        << QList<int>{1, 0, 0};
    QTest::newRow("found twice: unchanged")
        << two << QStringList{"/keep/b.txt"} << Folders{{"a.txt", {"/n1", "/n2"}}} << two
        << QList<int>{0, 1, 0};
    QTest::newRow("found nowhere: unchanged")
        << two << QStringList{"/keep/b.txt"} << Folders{} << two << QList<int>{0, 0, 1};
    // Both stored paths exist, so movedPaths returns nothing and the folders are not consulted:
    // all three counts stay 0.
    QTest::newRow("path present: not looked at, though found elsewhere")
        << two << QStringList{"/old/a.txt", "/keep/b.txt"}
        << Folders{{"a.txt", {"/new"}}, {"b.txt", {"/new"}}} << two << QList<int>{0, 0, 0};
    // Report.pdf takes /y from the key spelt exactly like it, not /x. For b.txt there is only
    // B.txt, so it counts as not found.
    QTest::newRow("case twins are two names")
        << QByteArray(R"({"Report.pdf": "/old/Report.pdf", "b.txt": "/old/b.txt"})")
        << QStringList{}
        << Folders{{"report.pdf", {"/x"}}, {"Report.pdf", {"/y"}}, {"B.txt", {"/z"}}}
        << QByteArray(R"({"Report.pdf": "/y/Report.pdf", "b.txt": "/old/b.txt"})")
        << QList<int>{1, 0, 1};
    // The document holds escapes and the folders hold the characters themselves, so names have to
    // be compared after decoding.
    QTest::newRow("a tagged folder found once moves like a file")
        << QByteArray(R"({"\u7167\u7247": "/old/\u7167\u7247"})") << QStringList{}
        << Folders{{"照片", {"/新"}}} << QByteArray(R"({"\u7167\u7247": "/\u65b0/\u7167\u7247"})")
        << QList<int>{1, 0, 0};
    QTest::newRow("a name found as a file and as a folder is found twice")
        << two << QStringList{"/keep/b.txt"} << Folders{{"a.txt", {"/n/file", "/n/folder"}}} << two
        << QList<int>{0, 1, 0};
    QTest::newRow("the root of a drive gives two slashes, as the editor records")
        << QByteArray(R"({"a.txt": "C:/old/a.txt"})") << QStringList{}
        << Folders{{"a.txt", {"C:/"}}} << QByteArray(R"({"a.txt": "C://a.txt"})")
        << QList<int>{1, 0, 0};
    // The number under "n" is no path, so it is neither replaced nor counted, even with a folder
    // listed for it. Only a.txt (relocated) and x (not found) count.
    QTest::newRow("values that are no paths and other members stay")
        << QByteArray(R"({"n": 1, "a.txt": "/old/a.txt", "x": "/old/x"})") << QStringList{}
        << Folders{{"a.txt", {"/new"}}, {"n", {"/new"}}}
        << QByteArray(R"({"n": 1, "a.txt": "/new/a.txt", "x": "/old/x"})") << QList<int>{1, 0, 1};
    QTest::newRow("an empty document") << QByteArray("{}") << QStringList{} << Folders{}
                                       << QByteArray("{}") << QList<int>{0, 0, 0};
}

void MovedFilesTest::relocate() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, existing);
    QFETCH(Folders, folders);
    QFETCH(QByteArray, after);
    QFETCH(QList<int>, counts);
    JsonValue doc = parse(before);
    const QSet<QString> present(existing.begin(), existing.end());
    const QList<StoredPath> moved = movedPaths(
        storedPaths(doc), [&present](const QString &path) { return present.contains(path); });
    // The document is changed in place, so its text is compared only after this call.
    const RelocationCounts got = relocatePaths(doc, moved, folders);
    // The extra parentheses keep the commas of the braced list from being taken as separators of
    // macro arguments.
    QCOMPARE((QList<int>{got.relocated, got.ambiguous, got.notFound}), counts);
    QCOMPARE(QByteArray::fromStdString(storeText(doc)), after);
}

void MovedFilesTest::aPathChangedMeanwhileIsLeftAlone() {
    JsonValue doc = parse(R"({"a.txt": "/old/a.txt"})");
    // The predicate denies every path, so /old/a.txt enters the list as moved.
    const QList<StoredPath> moved =
        movedPaths(storedPaths(doc), [](const QString &) { return false; });
    // The list still holds /old/a.txt while the document now stores another path. Relocating by
    // name alone would overwrite the newer value.
    doc = parse(R"({"a.txt": "/saved/since/a.txt"})");
    const RelocationCounts got = relocatePaths(doc, moved, {{"a.txt", {"/new"}}});
    QCOMPARE(got.relocated + got.ambiguous + got.notFound, 0);
    QCOMPARE(QByteArray::fromStdString(storeText(doc)),
             QByteArray(R"({"a.txt": "/saved/since/a.txt"})"));
}

void MovedFilesTest::noObjectIsRefused() {
    // Both texts are valid JSON and parse, so the refusal has to come from the check of the root's
    // shape.
    for (const QByteArray &text : {QByteArray("[]"), QByteArray("\"x\"")}) {
        JsonValue doc = parse(text);
        try {
            storedPaths(doc);
            QFAIL("no object must be refused");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::BadShape);
        }
        try {
            // The list is made by hand, because storedPaths gives none for such a document;
            // relocatePaths must refuse by itself.
            relocatePaths(doc, {{"a", "/a"}}, {{"a", {"/n"}}});
            QFAIL("no object must be refused");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::BadShape);
        }
        QCOMPARE(QByteArray::fromStdString(storeText(doc)), text);
    }
}

QTEST_APPLESS_MAIN(MovedFilesTest)
#include "tst_moved_files.moc"
