#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// The object cipher with which older documents kept their password inside
// the store: migration reads it to learn the old password.
class Encrypt
{
public:
    // Archives the object with the classic archiver and enciphers the whole
    // 8-byte blocks of the archive in place; trailing bytes stay in clear, so
    // the answer is as long as the archive. Empty for a null object or an
    // empty key, and with an error for an object no classic archive holds.
    static QByteArray encryptObjectWithKey(const QVariant &object, const QString &key, mirvo::Error *error = nullptr);

    // The archive's bytes enciphered, block by block, as they are stored.
    static QByteArray encipheredArchive(const QByteArray &archive, const QString &key);

    // Deciphers the whole 8-byte blocks (Blowfish, electronic codebook, each
    // block two little-endian 32-bit words; trailing bytes were never
    // enciphered) and reads the classic archive inside. Null for missing
    // data or key, and with an error for data that does not decode.
    static QVariant decryptObjectWithData(const QByteArray &data, const QString &key, mirvo::Error *error = nullptr);

    // The bytes of the archive as they were before enciphering.
    static QByteArray decipheredArchive(const QByteArray &data, const QString &key);

    // The key with which older documents enciphered their password: a
    // setting of the build, so it never sits in the source.
    static QString legacyPasswordKey();
};
