#pragma once

#include "core/Error.h"
#include "messaging/QVTFMessage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The byte frame one message travels in:
//
//   offset 0   version (written 1; 0 and 1 are read)
//   offset 1   enciphered flag (0 in clear, anything else enciphered)
//   offset 2   payload length L, 64-bit big-endian
//   offset 10  payload: the type (16-bit big-endian) and the keyed archive
//              of the parameters
//
// With a key the whole payload is Blowfish-enciphered in place (whole
// 8-byte blocks only, see QVTFEncryption.h); without one (null or empty)
// it is in clear and the flag is 0.

inline constexpr qsizetype kQVTFMessageFrameHeaderLength = 10;

struct QVTFMessageFrameHeader
{
    std::uint8_t version = 0;
    bool enciphered = false;
    std::uint64_t payloadLength = 0;
};

// The header of `buffer`, or nullopt while it holds fewer than 10 bytes.
std::optional<QVTFMessageFrameHeader> qvtfMessageFrameHeader(const QByteArray &buffer);

// The frame of `message`. A null message gives type 0 and an archive that
// holds no object, which reads back as type 0 with no parameters.
QByteArray qvtfDataForMessage(const QVTFMessage &message, const QString &encyrptionKey);
QByteArray qvtfDataForMessage(const QVTFMessage *message, const QString &encyrptionKey);

// True when `buffer`, the bytes of one connection gathered so far, holds a
// whole frame: its 10 header bytes and the L payload bytes they announce.
bool qvtfIsMessageComplete(const QByteArray &buffer);

// The message in `frame`, or nullopt with an error in NSURLErrorDomain:
// -1015 for a frame that is too short, of an unknown version, shorter than
// it says, longer than `maximumPayloadLength` or whose archive holds no
// parameter dictionary; -1200 for an archive that cannot be read (the usual
// result of a wrong key). -1200 replaces an error `error` already holds,
// -1015 is stored only when it holds none.
std::optional<QVTFMessage> qvtfMessageUsingEncyrptionKey(const QByteArray &frame, const QString &encyrptionKey,
                                                         mirvo::Error *error, std::uint64_t maximumPayloadLength);
// The same with the limit of the user defaults (qvtfMessageMaximumFrameLength).
std::optional<QVTFMessage> qvtfMessageUsingEncyrptionKey(const QByteArray &frame, const QString &encyrptionKey,
                                                         mirvo::Error *error);
