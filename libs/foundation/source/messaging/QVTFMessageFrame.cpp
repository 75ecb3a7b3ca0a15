/*
 * Converts between messages and the byte frames sent over a connection. Writing archives the
 * parameters, puts the type in front, enciphers that payload when a key is given and adds the
 * header last. Reading goes the other way and checks the header and sizes before it deciphers or
 * unarchives. Both directions share the header layout and the class list here, so a change to
 * either affects what peers can exchange.
 */
#include "messaging/QVTFMessageFrame.h"

#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "crypto/QVTFEncryption.h"
#include "messaging/QVTFMessagingErrors.h"
#include "messaging/QVTFMessagingSettings.h"

#include <QtEndian>

namespace {

// Written into new frames and also the highest version the reader accepts.
constexpr std::uint8_t kFrameVersion = 1;

// What parameters may hold; nothing outside the platform's value classes
// is ever built from a peer's bytes.
const QStringList &parameterClasses()
{
    // Built on first use and then shared by later calls.
    static const QStringList classes = [] {
        QStringList list = mirvo::KeyedUnarchiver::propertyListClasses();
        list << QStringLiteral("NSError") << QStringLiteral("NSNull") << QStringLiteral("NSURL")
             << QStringLiteral("NSSet");
        return list;
    }();
    return classes;
}

std::optional<QVTFMessage> failDecoding(mirvo::Error *error)
{
    // An error the caller already holds is kept; a null pointer means the caller wants none.
    if (error && error->isNull())
        *error = qvtfMessagingURLError(QVTFMessagingCannotDecodeRawData);
    return std::nullopt;
}

} // namespace

std::optional<QVTFMessageFrameHeader> qvtfMessageFrameHeader(const QByteArray &buffer)
{
    if (buffer.size() < kQVTFMessageFrameHeaderLength)
        return std::nullopt;
    QVTFMessageFrameHeader header;
    header.version = std::uint8_t(buffer.at(0));
    // Any nonzero byte counts as enciphered, not just the 1 written below.
    header.enciphered = buffer.at(1) != 0;
    header.payloadLength = qFromBigEndian<quint64>(buffer.constData() + 2);
    return header;
}

QByteArray qvtfDataForMessage(const QVTFMessage &message, const QString &encyrptionKey)
{
    return qvtfDataForMessage(&message, encyrptionKey);
}

QByteArray qvtfDataForMessage(const QVTFMessage *message, const QString &encyrptionKey)
{
    // An invalid variant archives as no object, which the reader turns back into a message without
    // parameters.
    const QVariant root = message ? QVariant(message->parameters()) : QVariant();
    // Parameters are archivable by contract; an archiver failure leaves the
    // archive empty, which the reader refuses.
    const QByteArray archive = mirvo::KeyedArchiver::archivedDataWithRootObject(root);

    // Two bytes are reserved for the type, so type -1 starts the payload with FF FF.
    QByteArray payload(2, '\0');
    qToBigEndian<qint16>(message ? message->messageType() : 0, payload.data());
    payload.append(archive);

    const bool enciphered = !encyrptionKey.isEmpty();
    if (enciphered)
        encryptDataWithBlowfishKey(payload, encyrptionKey);

    QByteArray frame(kQVTFMessageFrameHeaderLength, '\0');
    frame[0] = char(kFrameVersion);
    frame[1] = enciphered ? 1 : 0;
    // The length is taken after enciphering and includes the type but not the header: a 100-byte
    // archive gives a payload of 102 and a frame of 112 bytes.
    qToBigEndian<quint64>(quint64(payload.size()), frame.data() + 2);
    frame.append(payload);
    return frame;
}

// Bytes beyond the announced payload do not make a buffer incomplete.
bool qvtfIsMessageComplete(const QByteArray &buffer)
{
    const auto header = qvtfMessageFrameHeader(buffer);
    // Compared this way round so that no L, however large, can overflow.
    return header && header->payloadLength <= quint64(buffer.size() - kQVTFMessageFrameHeaderLength);
}

std::optional<QVTFMessage> qvtfMessageUsingEncyrptionKey(const QByteArray &frame, const QString &encyrptionKey,
                                                         mirvo::Error *error)
{
    return qvtfMessageUsingEncyrptionKey(frame, encyrptionKey, error, qvtfMessageMaximumFrameLength());
}

std::optional<QVTFMessage> qvtfMessageUsingEncyrptionKey(const QByteArray &frame, const QString &encyrptionKey,
                                                         mirvo::Error *error, std::uint64_t maximumPayloadLength)
{
    const auto header = qvtfMessageFrameHeader(frame);
    if (!header || header->version > kFrameVersion)
        return failDecoding(error);
    // At least 12 bytes are needed, since the type is read and sliced off below without another
    // size check.
    if (frame.size() < kQVTFMessageFrameHeaderLength + 2)
        return failDecoding(error);
    // Checked before the payload is copied, so an oversized announcement costs no further memory
    // or work.
    if (header->payloadLength > maximumPayloadLength)
        return failDecoding(error);

    QByteArray payload = frame.mid(kQVTFMessageFrameHeaderLength);
    if (header->payloadLength > quint64(payload.size()))
        return failDecoding(error);
    // Deciphering reports no failure here. A wrong key shows up only when the resulting bytes do
    // not unarchive.
    if (header->enciphered)
        decyrptDataWithBlowfishKey(payload, encyrptionKey);

    const qint16 type = qFromBigEndian<qint16>(payload.constData());
    mirvo::Error archiveError;
    const QVariant parameters =
        mirvo::KeyedUnarchiver::unarchive(payload.sliced(2), parameterClasses(), &archiveError);
    if (archiveError) {
        mirvo::setError(error, qvtfMessagingURLError(QVTFMessagingSecureConnectionFailed));
        return std::nullopt;
    }
    // The archive was readable but held no object, so the message has a type and an empty
    // parameter map.
    if (!parameters.isValid())
        return QVTFMessage(type);
    // A readable archive with another root, such as a list or a string, is not a message.
    if (parameters.metaType().id() != QMetaType::QVariantMap)
        return failDecoding(error);
    return QVTFMessage(type, parameters.toMap());
}
