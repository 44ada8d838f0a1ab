// The fingerprint that tells whether a data file still holds what a document was read from.
#include "store/Fingerprint.h"

#include <QtTest>
#include <string>

namespace {
QByteArray hex(const PieceHash::Digest &digest) {
    return QByteArray(reinterpret_cast<const char *>(digest.data()), int(digest.size())).toHex();
}

QByteArray hashOf(std::string_view bytes) {
    PieceHash hash;
    hash.add(bytes);
    return hex(hash.take());
}

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return bytes;
}

// In parts of odd sizes that straddle the pieces, as a text written out while it is made comes.
Fingerprint builtInParts(std::string_view bytes) {
    FingerprintBuilder builder;
    std::size_t part = 1;
    while (!bytes.empty()) {
        const std::size_t n = std::min(part, bytes.size());
        builder.add(bytes.substr(0, n));
        bytes.remove_prefix(n);
        part = part * 7 + 3;
    }
    return builder.finish();
}
} // namespace

class FingerprintTest : public QObject {
    Q_OBJECT
private slots:
    void pieceHashKnownAnswers();
    void sameBytesSameFingerprint_data();
    void sameBytesSameFingerprint();
    void everyChangedByteIsSeen();
};

void FingerprintTest::pieceHashKnownAnswers() {
    // The published digests of "" and "abc" (SHA-256 cut to its first half).
    const QByteArray algorithm = PieceHash::algorithm();
    if (algorithm == "XXH3-128") {
        QCOMPARE(hashOf(""), QByteArray("99aa06d3014798d86001c324468d497f"));
        QCOMPARE(hashOf("abc"), QByteArray("06b05ab6733a618578af5f94892f3950"));
    } else {
        QCOMPARE(algorithm, QByteArray("SHA-256/128"));
        QCOMPARE(hashOf(""), QByteArray("e3b0c44298fc1c149afbf4c8996fb924"));
        QCOMPARE(hashOf("abc"), QByteArray("ba7816bf8f01cfea414140de5dae2223"));
    }
    // The digest is taken and the hash starts over; parts hash as their whole.
    PieceHash hash;
    hash.add("x");
    hash.take();
    hash.add("ab");
    hash.add("c");
    QCOMPARE(hex(hash.take()), hashOf("abc"));
}

void FingerprintTest::sameBytesSameFingerprint_data() {
    QTest::addColumn<int>("size");
    const int piece = int(Fingerprint::kPiece);
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("a byte short of a piece") << piece - 1;
    QTest::newRow("one piece") << piece;
    QTest::newRow("a byte over a piece") << piece + 1;
    QTest::newRow("several pieces") << 3 * piece + 17;
}

void FingerprintTest::sameBytesSameFingerprint() {
    QFETCH(int, size);
    const std::string bytes = patterned(std::size_t(size));
    const Fingerprint whole = Fingerprint::of(bytes);
    QVERIFY(whole.known());
    QCOMPARE(whole.size(), qint64(size));
    QVERIFY(whole == Fingerprint::of(bytes, 1));
    QVERIFY(whole == builtInParts(bytes));
    QVERIFY(whole != Fingerprint()); // what nothing was read into matches no file
    QVERIFY(whole != Fingerprint::of(bytes + 'x'));
}

void FingerprintTest::everyChangedByteIsSeen() {
    const std::size_t piece = Fingerprint::kPiece;
    const std::string bytes = patterned(2 * piece + 100);
    const Fingerprint original = Fingerprint::of(bytes);
    for (const std::size_t at :
         {std::size_t(0), piece - 1, piece, 2 * piece - 1, 2 * piece, bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        QVERIFY2(Fingerprint::of(changed) != original, qPrintable(QString::number(at)));
        QVERIFY2(builtInParts(changed) != original, qPrintable(QString::number(at)));
    }
}

QTEST_GUILESS_MAIN(FingerprintTest)
#include "tst_fingerprint.moc"
