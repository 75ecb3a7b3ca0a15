/*
 * Makes and checks the stored digest of a document password. make joins a version byte, the
 * iteration count, a fresh salt and the derived key; verify picks the form by formOf, takes those
 * parts out again and derives the key anew for comparison. A failed derivation is passed on as an
 * empty array, which equalBytes refuses, so it cannot count as a match.
 */
#include "primary/QVTPasswordDigest.h"

#include "crypto/QVTFHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QtEndian>

namespace QVTPasswordDigest {

namespace {

QByteArray derive(const QByteArray &secret, const QByteArray &salt, quint32 iterations)
{
    QByteArray key(kKeyLength, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                     int(iterations), EVP_sha256(), kKeyLength,
                                     reinterpret_cast<unsigned char *>(key.data()));
    return ok == 1 ? key : QByteArray();
}

bool equalBytes(const QByteArray &a, const QByteArray &b)
{
    // CRYPTO_memcmp needs equal lengths, so the sizes are compared first; two empty arrays do not
    // match.
    return a.size() == b.size() && !a.isEmpty() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// The password's UTF-8 bytes up to the first NUL, as the SHA-1 form took them.
QByteArray secretBytes(const QString &password)
{
    QByteArray bytes = password.toUtf8();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

} // namespace

Form formOf(const QByteArray &stored)
{
    // Null means no password is stored; an array that is empty but not null ends as Unknown.
    if (stored.isNull())
        return Form::None;
    if (stored.size() == 20)
        return Form::SHA1;
    // kLength is 1 + 4 + 16 + 32 = 53 bytes, so another length is not read as this form even when
    // it starts with 1.
    if (stored.size() == kLength && stored.at(0) == 1)
        return Form::PBKDF2V1;
    return Form::Unknown;
}

QString formName(Form form)
{
    switch (form) {
    case Form::SHA1:
        return QStringLiteral("sha1");
    case Form::PBKDF2V1:
        return QStringLiteral("pbkdf2-v1");
    default:
        return QString();
    }
}

// The count must lie between 1 and kMaxIterations, or verify will refuse the digest made here.
QByteArray make(const QString &password, quint32 iterations)
{
    QByteArray salt(kSaltLength, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltLength) != 1)
        return {};
    QByteArray secret = secretBytes(password);
    const QByteArray key = derive(secret, salt, iterations);
    // The password bytes are wiped before the result is tested, so a failure leaves no copy in
    // this buffer either.
    OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    if (key.isEmpty())
        return {};
    QByteArray out;
    out.reserve(kLength);
    out.append(char(1));
    char count[4];
    // The default count of 200,000 is stored as the bytes 00 03 0D 40.
    qToBigEndian(iterations, count);
    out.append(count, 4);
    out.append(salt);
    out.append(key);
    return out;
}

bool verify(const QString &password, const QByteArray &stored)
{
    switch (formOf(stored)) {
    case Form::SHA1:
        return equalBytes(qvtfSHAHash(password), stored);
    case Form::PBKDF2V1: {
        const quint32 iterations = qFromBigEndian<quint32>(stored.constData() + 1);
        // Checked before the derivation, whose cost grows with the count; the limit also keeps the
        // conversion to int in range.
        if (iterations == 0 || iterations > kMaxIterations)
            return false;
        QByteArray secret = secretBytes(password);
        // The salt is bytes 5 to 20, after the version byte and the four bytes of the count; the
        // key is bytes 21 to 52.
        const QByteArray key = derive(secret, stored.mid(5, kSaltLength), iterations);
        OPENSSL_cleanse(secret.data(), size_t(secret.size()));
        return equalBytes(key, stored.mid(5 + kSaltLength));
    }
    default:
        return false;
    }
}

} // namespace QVTPasswordDigest
