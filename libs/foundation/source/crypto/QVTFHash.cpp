/*
 * Computes SHA-1 digests, with strings reduced to their UTF-8 bytes before the first NUL and then
 * hashed as bytes.
 */
#include "crypto/QVTFHash.h"

#include <QCryptographicHash>

QByteArray qvtfSHAHash(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

QByteArray qvtfSHAHash(const QString &string)
{
    QByteArray bytes = string.toUtf8();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return qvtfSHAHash(bytes);
}
