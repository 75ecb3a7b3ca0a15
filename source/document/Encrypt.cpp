/*
 * Turns a value into an enciphered classic archive and back. Encrypting archives first and
 * enciphers second; decrypting undoes the steps in reverse order, so both need the same key. The
 * byte-level steps can be called on their own, and no state is kept between calls.
 */
#include "Encrypt.h"

#include "archive/ClassicArchiver.h"
#include "archive/ClassicUnarchiver.h"
#include "crypto/QVTFEncryption.h"

#ifndef MIRVO_LEGACY_PASSWORD_KEY
#error "MIRVO_LEGACY_PASSWORD_KEY must be set by the build"
#endif

QByteArray Encrypt::encipheredArchive(const QByteArray &archive, const QString &key)
{
    // The cipher call works in place, so it gets a copy and the caller's array keeps its bytes.
    QByteArray data = archive;
    encryptDataWithBlowfishKey(data, key);
    return data;
}

QByteArray Encrypt::encryptObjectWithKey(const QVariant &object, const QString &key, mirvo::Error *error)
{
    if (!object.isValid() || key.isEmpty())
        return {};
    const QByteArray archive = mirvo::ClassicArchiver::archivedDataWithRootObject(object, error);
    if (archive.isEmpty())
        return {};
    return encipheredArchive(archive, key);
}

QByteArray Encrypt::decipheredArchive(const QByteArray &data, const QString &key)
{
    QByteArray archive = data;
    decyrptDataWithBlowfishKey(archive, key);
    return archive;
}

QVariant Encrypt::decryptObjectWithData(const QByteArray &data, const QString &key, mirvo::Error *error)
{
    // Leaves `error` untouched.
    if (data.isEmpty() || key.isEmpty())
        return {};
    return mirvo::ClassicUnarchiver::unarchiveObjectWithData(decipheredArchive(data, key), error);
}

QString Encrypt::legacyPasswordKey()
{
    return QStringLiteral(MIRVO_LEGACY_PASSWORD_KEY);
}
