/*
 * Checks the byte format that carries a QVTFMessage and the rules for reading it back. A frame is
 * a ten-byte header (version, cipher flag, big-endian 64-bit payload length) followed by the
 * payload, which is a two-byte message type and a keyed archive of the parameters. The tests build
 * frames with qvtfDataForMessage or forge them with header(), then read them, mostly through
 * readBack() where success is expected and readError() where a refusal is. Refusals come under two
 * codes: one for a frame or root object of the wrong shape, one for a payload that does not
 * unarchive.
 */
#include "messaging/QVTFMessage.h"
#include "messaging/QVTFMessageFrame.h"
#include "messaging/QVTFMessagingErrors.h"
#include "messaging/QVTFMessagingSettings.h"

#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "crypto/QVTFEncryption.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("device sync key");

// Mixes the value kinds an archive has to carry, including text outside ASCII and nested
// containers. The blob is given its length of 4 because it starts with a zero byte, where a plain
// C string would end.
QVariantMap sampleParameters()
{
    return {
        {QStringLiteral("name"), QStringLiteral("Checking \u20AC")},
        {QStringLiteral("count"), qint64(42)},
        {QStringLiteral("ratio"), 0.25},
        {QStringLiteral("flag"), true},
        {QStringLiteral("blob"), QByteArray("\x00\x01\x02\xff", 4)},
        {QStringLiteral("when"), QDateTime(QDate(2024, 2, 29), QTime(12, 30), Qt::UTC)},
        {QStringLiteral("list"), QVariantList{QStringLiteral("a"), qint64(2)}},
        {QStringLiteral("nested"), QVariantMap{{QStringLiteral("inner"), QStringLiteral("x")}}},
    };
}

// A failed read is recorded as a test failure, but the caller still gets a message of type 0 and
// runs on. When no error is passed in, the local one supplies the code for the failure text.
QVTFMessage readBack(const QByteArray &frame, const QString &key, mirvo::Error *error = nullptr)
{
    mirvo::Error local;
    const auto message = qvtfMessageUsingEncyrptionKey(frame, key, error ? error : &local,
                                                       kQVTFMessageDefaultMaximumFrameLength);
    EXPECT_TRUE(message.has_value()) << (error ? error : &local)->code();
    return message.value_or(QVTFMessage(0));
}

// Expects a refusal in the URL error domain and returns its code, so callers compare just the
// number. The default key is a null string, which means no key.
int readError(const QByteArray &frame, const QString &key = QString())
{
    mirvo::Error error;
    const auto message = qvtfMessageUsingEncyrptionKey(frame, key, &error, kQVTFMessageDefaultMaximumFrameLength);
    EXPECT_FALSE(message.has_value());
    EXPECT_EQ(error.domain(), QStringLiteral("NSURLErrorDomain"));
    return error.code();
}

// The length is written as given, whether or not that many bytes follow, so a test can announce a
// false one: header(1, 0, 1) promises one payload byte and holds none.
QByteArray header(quint8 version, quint8 flag, quint64 length)
{
    QByteArray bytes(10, '\0');
    bytes[0] = char(version);
    bytes[1] = char(flag);
    qToBigEndian<quint64>(length, bytes.data() + 2);
    return bytes;
}

TEST(MessageTest, ParametersAndErrors)
{
    QVTFMessage message(7);
    EXPECT_TRUE(message.parameters().isEmpty());
    // The value comes first and the key second. A null value, as set below, removes the entry
    // instead of storing a null.
    message.setParameter(QStringLiteral("v"), QStringLiteral("k"));
    EXPECT_EQ(message.parameterForKey(QStringLiteral("k")).toString(), QStringLiteral("v"));
    message.setParameter(QVariant(), QStringLiteral("k"));
    EXPECT_FALSE(message.parameters().contains(QStringLiteral("k")));
    EXPECT_FALSE(message.isErrorMessage());

    const mirvo::Error error(QStringLiteral("Sync"), 12, QStringLiteral("Pairing refused"));
    const QVTFMessage errorMessage = QVTFMessage::messageWithError(error);
    EXPECT_TRUE(errorMessage.isErrorMessage());
    EXPECT_EQ(errorMessage.messageType(), -1);
    EXPECT_EQ(errorMessage.error(), error);
    EXPECT_TRUE(errorMessage.parameters().contains(QStringLiteral("kQVTFMessageErrorParamterKey")));
}

TEST(MessageFrameTest, ClearFrameLayout)
{
    // A null key and an empty one must give the same clear frame, with flag 0.
    for (const QString &key : {QString(), QStringLiteral("")}) {
        const QByteArray frame = qvtfDataForMessage(QVTFMessage(0x1234, sampleParameters()), key);
        ASSERT_GE(frame.size(), 12);
        EXPECT_EQ(quint8(frame[0]), 1);
        EXPECT_EQ(quint8(frame[1]), 0);
        // The length counts the payload alone, so the ten header bytes are taken off.
        EXPECT_EQ(qFromBigEndian<quint64>(frame.constData() + 2), quint64(frame.size() - 10));
        // The two halves of 0x1234 differ, so swapped type bytes would show here.
        EXPECT_EQ(quint8(frame[10]), 0x12);
        EXPECT_EQ(quint8(frame[11]), 0x34);
        // The archive in the payload is readable as it stands.
        mirvo::Error error;
        const QVariant parameters = mirvo::KeyedUnarchiver::unarchive(
            frame.mid(12), mirvo::KeyedUnarchiver::propertyListClasses(), &error);
        EXPECT_FALSE(error) << error.localizedDescription().toStdString();
        EXPECT_EQ(parameters.toMap(), sampleParameters());
    }
}

TEST(MessageFrameTest, RoundTripsInClearAndEnciphered)
{
    for (const QString &key : {QString(), kKey}) {
        SCOPED_TRACE(key.toStdString());
        // Covers both ends of the signed 16-bit range. The type -1 is not in the list because it
        // marks an error message.
        for (const qint16 type : {qint16(0), qint16(7), qint16(-2), qint16(32767), qint16(-32768)}) {
            const QVTFMessage message(type, sampleParameters());
            const QVTFMessage back = readBack(qvtfDataForMessage(message, key), key);
            EXPECT_EQ(back.messageType(), type);
            EXPECT_EQ(back.parameters(), sampleParameters());
        }
    }
}

TEST(MessageFrameTest, MessageWithoutParametersReadsAsEmptyDictionary)
{
    const QByteArray frame = qvtfDataForMessage(QVTFMessage(3), kKey);
    const QVTFMessage back = readBack(frame, kKey);
    EXPECT_EQ(back.messageType(), 3);
    EXPECT_TRUE(back.parameters().isEmpty());

    // No message at all: type 0 and an archive without a root object.
    const QByteArray none = qvtfDataForMessage(nullptr, QString());
    EXPECT_EQ(qFromBigEndian<qint16>(none.constData() + 10), 0);
    const QVTFMessage noneBack = readBack(none, QString());
    EXPECT_EQ(noneBack.messageType(), 0);
    EXPECT_TRUE(noneBack.parameters().isEmpty());
}

TEST(MessageFrameTest, ErrorMessageStartsWithAllOnes)
{
    const mirvo::Error error(QStringLiteral("NSURLErrorDomain"), -1004, QStringLiteral("no route"));
    const QByteArray frame = qvtfDataForMessage(QVTFMessage::messageWithError(error), QString());
    // The type -1 is 0xFFFF in two's complement, so both type bytes are 0xFF.
    EXPECT_EQ(quint8(frame[10]), 0xFF);
    EXPECT_EQ(quint8(frame[11]), 0xFF);
    const QVTFMessage back = readBack(frame, QString());
    EXPECT_TRUE(back.isErrorMessage());
    EXPECT_EQ(back.error().domain(), error.domain());
    EXPECT_EQ(back.error().code(), error.code());
    EXPECT_EQ(back.error().localizedDescription(), error.localizedDescription());
}

TEST(MessageFrameTest, EnciphersWholeBlocksAndLeavesTheTail)
{
    QVTFMessage message(9, {{QStringLiteral("pad"), QString()}});
    // Grow the parameters until the payload is not a multiple of 8.
    QByteArray clear = qvtfDataForMessage(message, QString());
    // With a whole number of blocks the tail would be empty, and comparing two empty tails would
    // prove nothing.
    while ((clear.size() - 10) % 8 == 0) {
        message.parameters()[QStringLiteral("pad")] = message.parameters()[QStringLiteral("pad")].toString() + 'x';
        clear = qvtfDataForMessage(message, QString());
    }
    const QByteArray enciphered = qvtfDataForMessage(message, kKey);
    ASSERT_EQ(enciphered.size(), clear.size());
    EXPECT_EQ(quint8(enciphered[1]), 1);
    const qsizetype length = clear.size() - 10;
    // The cipher works on blocks of 8 bytes and leaves the remainder as it is. A payload of 21
    // bytes would have 16 enciphered and its last 5 in clear.
    const qsizetype tail = length % 8;
    EXPECT_EQ(enciphered.right(tail), clear.right(tail));
    EXPECT_NE(enciphered.mid(10, length - tail), clear.mid(10, length - tail));

    QByteArray payload = clear.mid(10);
    // Enciphers the payload in place. A match shows that the frame applies this same function to
    // type and archive together, with the header left out.
    encryptDataWithBlowfishKey(payload, kKey);
    EXPECT_EQ(enciphered.mid(10), payload);

    EXPECT_EQ(readBack(enciphered, kKey).parameters(), message.parameters());
}

TEST(MessageFrameTest, FlagNotReaderKeyDecidesDeciphering)
{
    const QByteArray clear = qvtfDataForMessage(QVTFMessage(5, sampleParameters()), QString());
    // The frame's flag is 0, so the reader's key is ignored and the archive is read as it stands.
    EXPECT_EQ(readBack(clear, kKey).parameters(), sampleParameters());
}

TEST(MessageFrameTest, WrongKeyFailsToUnarchive)
{
    const QByteArray frame = qvtfDataForMessage(QVTFMessage(5, sampleParameters()), kKey);
    // A wrong key and a missing one end alike: the bytes do not form a readable archive.
    EXPECT_EQ(readError(frame, QStringLiteral("another key")), QVTFMessagingSecureConnectionFailed);
    EXPECT_EQ(readError(frame, QString()), QVTFMessagingSecureConnectionFailed);

    // The archive failure replaces an error already given; -1015 does not.
    mirvo::Error error(QStringLiteral("Earlier"), 1);
    EXPECT_FALSE(qvtfMessageUsingEncyrptionKey(frame, QStringLiteral("x"), &error, 1 << 20));
    EXPECT_EQ(error.code(), QVTFMessagingSecureConnectionFailed);
    error = mirvo::Error(QStringLiteral("Earlier"), 1);
    // Five bytes are less than a header, so this read fails before any archive is reached.
    EXPECT_FALSE(qvtfMessageUsingEncyrptionKey(QByteArray(5, '\0'), QString(), &error, 1 << 20));
    EXPECT_EQ(error.domain(), QStringLiteral("Earlier"));
}

TEST(MessageFrameTest, Completeness)
{
    const QByteArray frame = qvtfDataForMessage(QVTFMessage(1, sampleParameters()), kKey);
    EXPECT_FALSE(qvtfIsMessageComplete(QByteArray()));
    EXPECT_FALSE(qvtfIsMessageComplete(frame.left(9)));
    EXPECT_FALSE(qvtfIsMessageComplete(frame.left(frame.size() - 1)));
    EXPECT_TRUE(qvtfIsMessageComplete(frame));
    // Completeness compares sizes and nothing more: a header announcing 0 bytes is complete,
    // although reading it fails for want of a type.
    EXPECT_TRUE(qvtfIsMessageComplete(header(1, 0, 0)));
    EXPECT_FALSE(qvtfIsMessageComplete(header(1, 0, 1)));
    // Lengths near the top of the range must not wrap around.
    EXPECT_FALSE(qvtfIsMessageComplete(header(1, 0, ~quint64(0))));
    // Adding the header size to this length would wrap: 2^64 - 6 + 10 gives 4, and the 30 bytes
    // here would then pass as complete.
    EXPECT_FALSE(qvtfIsMessageComplete(header(1, 0, ~quint64(0) - 5) + QByteArray(20, 'x')));
}

TEST(MessageFrameTest, MalformedFramesGiveCannotDecode)
{
    const QByteArray good = qvtfDataForMessage(QVTFMessage(1, sampleParameters()), QString());
    QByteArray version2 = good;
    version2[0] = 2;
    QByteArray version0 = good;
    version0[0] = 0;

    struct Case
    {
        const char *what;
        QByteArray frame;
    };
    // The case with L 1 has all the bytes it announces, yet one byte cannot hold the two-byte
    // type. The cases with L 0 fail for the same reason, even with a stray byte behind the header.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"nine bytes", good.left(9)},
        {"header only", header(1, 0, 0)},
        {"eleven bytes, L 0", header(1, 0, 0) + 'x'},
        {"eleven bytes, L 1", header(1, 0, 1) + 'x'},
        {"version 2", version2},
        {"one payload byte short", good.left(good.size() - 1)},
        {"huge length", header(1, 0, ~quint64(0)) + good.mid(10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readError(c.frame), QVTFMessagingCannotDecodeRawData);
    }
    // Version 0 is still read, while version 2 is refused above.
    EXPECT_EQ(readBack(version0, QString()).parameters(), sampleParameters());
    // A non-zero flag of any value means enciphered.
    QByteArray flag7 = qvtfDataForMessage(QVTFMessage(1, sampleParameters()), kKey);
    flag7[1] = 7;
    EXPECT_EQ(readBack(flag7, kKey).parameters(), sampleParameters());
}

TEST(MessageFrameTest, LengthAboveTheLimitIsRefused)
{
    const QByteArray frame = qvtfDataForMessage(QVTFMessage(1, sampleParameters()), QString());
    const quint64 length = quint64(frame.size() - 10);
    mirvo::Error error;
    // The limit applies to the announced payload length and is inclusive: one below the length
    // refuses the frame, the length itself lets it through.
    EXPECT_FALSE(qvtfMessageUsingEncyrptionKey(frame, QString(), &error, length - 1));
    EXPECT_EQ(error.code(), QVTFMessagingCannotDecodeRawData);
    // Cleared so that the last check sees just what the second read leaves behind.
    error = {};
    EXPECT_TRUE(qvtfMessageUsingEncyrptionKey(frame, QString(), &error, length));
    EXPECT_FALSE(error);
}

TEST(MessageFrameTest, ArchiveThatIsNoDictionaryIsRefused)
{
    // A well-formed archive of a string where the parameters belong.
    QVTFMessage message(1);
    QByteArray frame = qvtfDataForMessage(message, QString());
    const QByteArray stringArchive = [] {
        QByteArray bytes = mirvo::KeyedArchiver::archivedDataWithRootObject(QStringLiteral("just text"));
        return bytes;
    }();
    // Borrows the type bytes at offset 10 of a real frame. The length covers these 2 bytes and the
    // archive, so the root object is the sole thing wrong, and the code is the one for undecodable
    // data, not the one for a failed unarchive.
    QByteArray forged = header(1, 0, quint64(2 + stringArchive.size())) + frame.mid(10, 2) + stringArchive;
    EXPECT_EQ(readError(forged), QVTFMessagingCannotDecodeRawData);
}

TEST(MessageFrameTest, SettingsHaveFactoryValues)
{
    const QVariantMap defaults = qvtfMessagingRegisteredDefaults();
    EXPECT_EQ(defaults.value(QStringLiteral("QVTFMessageMaximumFrameLength")).toLongLong(), 64ll * 1024 * 1024);
    EXPECT_EQ(defaults.value(QStringLiteral("QVTFMessageInactivityTimeout")).toLongLong(), 60);
}

} // namespace
