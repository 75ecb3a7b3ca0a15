/*
 * Checks the Blowfish block functions against known results, then the functions that encrypt a
 * QByteArray in place, and last the SHA hash of data and strings. Block tests set up a context
 * from the key and work on two 32-bit halves; data tests hand over a key as text or raw bytes. One
 * table of vectors serves both, because a helper reverses the bytes of each half to bridge the two
 * byte orders. Since encryption overwrites its argument, the tests keep a copy or build the input
 * again before comparing.
 */
#include "crypto/QVTFBlowfish.h"
#include "crypto/QVTFEncryption.h"
#include "crypto/QVTFHash.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace {

// All three fields are hex text. Plain and cipher are one 8-byte block each, while the key may
// have any number of whole bytes, down to one.
struct Vector
{
    const char *keyHex;
    const char *plainHex;
    const char *cipherHex;
};

// Published ECB vectors (halves read big-endian), including a few of the
// variable key length set.
const Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1", "FEDCBA9876543210", "E91D21C1D961A6D6"},
    {"F0E1D2", "FEDCBA9876543210", "E9C2B70A1BC65CF3"},
};

QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex));
}

// Reverses the bytes within each 4-byte half.
QByteArray swapHalves(QByteArray block)
{
    // Steps by whole halves, so 01 23 45 67 becomes 67 45 23 01 and a tail shorter than four bytes
    // stays put. Applying it twice restores the input, which is why one helper serves both
    // directions.
    for (qsizetype i = 0; i + 4 <= block.size(); i += 4)
        std::reverse(block.begin() + i, block.begin() + i + 4);
    return block;
}

// The length is passed on its own, so zero bytes inside a key count as part of it.
std::unique_ptr<QVTFBlowfishContext> contextFor(const QByteArray &key)
{
    auto context = std::make_unique<QVTFBlowfishContext>();
    Blowfish_Init(context.get(), reinterpret_cast<const unsigned char *>(key.constData()), std::size_t(key.size()));
    return context;
}

// Takes the data by value, so the caller's array stays as it was and can be compared with the
// result.
QByteArray enciphered(QByteArray data, const QString &key)
{
    encryptDataWithBlowfishKey(data, key);
    return data;
}

TEST(BlowfishBlockTest, PublishedVectorsBothDirections)
{
    for (const Vector &v : kVectors) {
        SCOPED_TRACE(v.keyHex);
        const auto context = contextFor(fromHex(v.keyHex));
        const QByteArray plain = fromHex(v.plainHex);
        std::uint32_t left = qFromBigEndian<quint32>(plain.constData());
        std::uint32_t right = qFromBigEndian<quint32>(plain.constData() + 4);
        Blowfish_Encrypt(context.get(), &left, &right);
        QByteArray cipher(8, '\0');
        qToBigEndian<quint32>(left, cipher.data());
        qToBigEndian<quint32>(right, cipher.data() + 4);
        EXPECT_EQ(cipher.toHex().toUpper(), QByteArray(v.cipherHex));
        // Works on the halves the encryption has just overwritten, so the cipher text has to be
        // copied out before this call.
        Blowfish_Decrypt(context.get(), &left, &right);
        EXPECT_EQ(left, qFromBigEndian<quint32>(plain.constData()));
        EXPECT_EQ(right, qFromBigEndian<quint32>(plain.constData() + 4));
    }
}

TEST(BlowfishBlockTest, SelfTestPasses)
{
    QVTFBlowfishContext context;
    EXPECT_EQ(Blowfish_Test(&context), 0);
}

// The input splits into the bytes 1, 2, 3 and 4, a different index for each box, so mixing up the
// bytes or the boxes would change the result. The additions wrap at 32 bits.
TEST(BlowfishBlockTest, RoundFunctionCombinesTheFourBoxes)
{
    const auto context = contextFor("key");
    const std::uint32_t x = 0x01020304;
    const std::uint32_t expected =
        ((context->S[0][1] + context->S[1][2]) ^ context->S[2][3]) + context->S[3][4];
    EXPECT_EQ(F(context.get(), x), expected);
}

// The data cipher reads each half little-endian: the published ciphertext
// appears once the bytes of every half are reversed on the way in and out.
TEST(BlowfishDataTest, MatchesVectorsWithHalvesByteSwapped)
{
    for (const Vector &v : kVectors) {
        SCOPED_TRACE(v.keyHex);
        QByteArray data = swapHalves(fromHex(v.plainHex));
        // Only the data is swapped; the key bytes go in as they stand in the table.
        encryptDataWithBlowfishKeyBytes(data, fromHex(v.keyHex));
        EXPECT_EQ(swapHalves(data).toHex().toUpper(), QByteArray(v.cipherHex));
        decyrptDataWithBlowfishKeyBytes(data, fromHex(v.keyHex));
        EXPECT_EQ(data, swapHalves(fromHex(v.plainHex)));
    }
}

// The key holds characters that take two and three bytes in UTF-8, so any other encoding would
// give different key bytes and a different result.
TEST(BlowfishDataTest, StringKeyUsesItsUtf8Bytes)
{
    const QString key = QStringLiteral("Schl\u00FCssel \u20AC");
    QByteArray viaString = QByteArray("sixteen bytes!!!");
    QByteArray viaBytes = viaString;
    encryptDataWithBlowfishKey(viaString, key);
    encryptDataWithBlowfishKeyBytes(viaBytes, key.toUtf8());
    EXPECT_EQ(viaString, viaBytes);
    EXPECT_NE(viaString, QByteArray("sixteen bytes!!!"));

    // The reference test key, through the data path.
    QByteArray block(8, '\0');
    qToLittleEndian<quint32>(1, block.data());
    qToLittleEndian<quint32>(2, block.data() + 4);
    encryptDataWithBlowfishKey(block, QStringLiteral("TESTKEY"));
    EXPECT_EQ(qFromLittleEndian<quint32>(block.constData()), 0xDF333FD2u);
    EXPECT_EQ(qFromLittleEndian<quint32>(block.constData() + 4), 0x30A71BB4u);
}

TEST(BlowfishDataTest, KeyStopsAtTheFirstNul)
{
    const QByteArray plain("0123456789abcdef");
    EXPECT_EQ(enciphered(plain, QStringLiteral("abc") + QChar(0) + QStringLiteral("zzz")),
              enciphered(plain, QStringLiteral("abc")));
    // Raw key bytes keep their NULs.
    QByteArray withNul = plain;
    QByteArray withoutNul = plain;
    // The explicit length is needed: without it QByteArray would stop at the NUL and both keys
    // would be "abc".
    encryptDataWithBlowfishKeyBytes(withNul, QByteArray("abc\0zzz", 7));
    encryptDataWithBlowfishKeyBytes(withoutNul, QByteArray("abc"));
    EXPECT_NE(withNul, withoutNul);
}

// No padding is added and the size never changes. Seven bytes come back as they were; of fifteen,
// the first eight change and the last seven stay in plain text.
TEST(BlowfishDataTest, OnlyWholeBlocksChange)
{
    const QByteArray seven("1234567");
    EXPECT_EQ(enciphered(seven, QStringLiteral("key")), seven);

    const QByteArray fifteen("ABCDEFGHijklmno");
    const QByteArray out = enciphered(fifteen, QStringLiteral("key"));
    ASSERT_EQ(out.size(), 15);
    EXPECT_NE(out.left(8), fifteen.left(8));
    EXPECT_EQ(out.mid(8), fifteen.mid(8));
}

// The input contains one whole block, so a key that was used after all would visibly change it.
TEST(BlowfishDataTest, NullAndEmptyKeysLeaveDataUnchanged)
{
    const QByteArray plain("a block!another");
    EXPECT_EQ(enciphered(plain, QString()), plain);
    EXPECT_EQ(enciphered(plain, QStringLiteral("")), plain);
    QByteArray raw = plain;
    decyrptDataWithBlowfishKeyBytes(raw, QByteArray());
    EXPECT_EQ(raw, plain);
}

TEST(BlowfishDataTest, RoundTripsEveryLength)
{
    // A fixed seed gives the same bytes on every run, so a failing length can be reproduced.
    QRandomGenerator random(42);
    for (int length = 0; length <= 70; ++length) {
        SCOPED_TRACE(length);
        QByteArray data(length, '\0');
        for (char &c : data)
            c = char(random.bounded(256));
        QByteArray copy = data;
        encryptDataWithBlowfishKey(copy, QStringLiteral("round trip"));
        // Below eight bytes there is no whole block to change, and this check would fail.
        if (length >= 8) {
            EXPECT_NE(copy, data);
        }
        decyrptDataWithBlowfishKey(copy, QStringLiteral("round trip"));
        EXPECT_EQ(copy, data);
    }
}

// Blocks are not chained: equal plain blocks give equal cipher blocks wherever they stand.
TEST(BlowfishDataTest, ElectronicCodebookRepeatsEqualBlocks)
{
    const QByteArray out = enciphered(QByteArray("SAMEBLOKSAMEBLOKother"), QStringLiteral("ecb"));
    EXPECT_EQ(out.mid(0, 8), out.mid(8, 8));
    EXPECT_NE(out.mid(0, 8), QByteArray("SAMEBLOK"));
}

// The base fills all 72 bytes, so anything appended is ignored, while changing the last of them,
// at index 71, still alters the result.
TEST(BlowfishDataTest, OnlyTheFirst72KeyBytesCount)
{
    const QString base(72, QLatin1Char('k'));
    const QByteArray plain("eight by");
    EXPECT_EQ(enciphered(plain, base + QStringLiteral("tail one")), enciphered(plain, base + QStringLiteral("other")));
    EXPECT_NE(enciphered(plain, base.left(71) + QStringLiteral("x")), enciphered(plain, base));
}

// Empty input still gives a full 20-byte digest. Text is hashed as UTF-8 and ends at the first NUL
// character, so "abc", NUL, "def" hashes like "abc".
TEST(ShaHashTest, DigestsOfDataAndStrings)
{
    EXPECT_EQ(qvtfSHAHash(QByteArray()).toHex(), QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_EQ(qvtfSHAHash(QByteArray()).size(), 20);
    EXPECT_EQ(qvtfSHAHash(QStringLiteral("abc")).toHex(), QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(qvtfSHAHash(QStringLiteral("abc")), qvtfSHAHash(QByteArray("abc")));
    const QString nonAscii = QStringLiteral("caf\u00E9 \u20AC");
    EXPECT_EQ(qvtfSHAHash(nonAscii), qvtfSHAHash(nonAscii.toUtf8()));
    EXPECT_NE(qvtfSHAHash(nonAscii), qvtfSHAHash(nonAscii.toLatin1()));
    EXPECT_EQ(qvtfSHAHash(QStringLiteral("abc") + QChar(0) + QStringLiteral("def")), qvtfSHAHash(QByteArray("abc")));
}

} // namespace
