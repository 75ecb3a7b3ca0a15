/*
 * Applies Blowfish to a byte buffer in place, one 8-byte block at a time, and keeps no state
 * between calls. The four public functions differ in direction and in where the key bytes come
 * from, and they share applyBlowfish, which builds a key schedule, transforms the blocks and wipes
 * the schedule. String keys first pass through qvtfBlowfishKeyBytes.
 */
#include "crypto/QVTFEncryption.h"

#include "crypto/QVTFBlowfish.h"

#include <QtEndian>

#include <memory>

namespace {

enum class Direction { Encipher, Decipher };

void applyBlowfish(QByteArray &data, const QByteArray &keyBytes, Direction direction)
{
    // The empty key has to stop here: Blowfish_Init would still leave a working schedule, and the
    // data would be scrambled.
    if (keyBytes.isEmpty() || data.size() < 8)
        return;
    // 4 KiB of schedule: keep it off the stack of whatever thread calls.
    auto context = std::make_unique<QVTFBlowfishContext>();
    Blowfish_Init(context.get(), reinterpret_cast<const unsigned char *>(keyBytes.constData()),
                  std::size_t(keyBytes.size()));

    uchar *bytes = reinterpret_cast<uchar *>(data.data());
    // The division drops the tail: 21 bytes give 2 blocks, and bytes 16 to 20 stay untouched.
    const qsizetype blocks = data.size() / 8;
    for (qsizetype i = 0; i < blocks; ++i) {
        uchar *block = bytes + i * 8;
        std::uint32_t left = qFromLittleEndian<quint32>(block);
        std::uint32_t right = qFromLittleEndian<quint32>(block + 4);
        if (direction == Direction::Encipher)
            Blowfish_Encrypt(context.get(), &left, &right);
        else
            Blowfish_Decrypt(context.get(), &left, &right);
        qToLittleEndian<quint32>(left, block);
        qToLittleEndian<quint32>(right, block + 4);
    }
    // The schedule is derived from the key: do not leave it in freed memory.
    volatile unsigned char *wipe = reinterpret_cast<volatile unsigned char *>(context.get());
    // Writing through a volatile pointer keeps the compiler from removing these stores, although
    // the memory is freed right after.
    for (std::size_t i = 0; i < sizeof(QVTFBlowfishContext); ++i)
        wipe[i] = 0;
}

} // namespace

QByteArray qvtfBlowfishKeyBytes(const QString &key)
{
    QByteArray bytes = key.toUtf8();
    const qsizetype nul = bytes.indexOf('\0');
    // A key that starts with NUL becomes empty here, so the data then stays unchanged.
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

void encryptDataWithBlowfishKey(QByteArray &data, const QString &key)
{
    applyBlowfish(data, qvtfBlowfishKeyBytes(key), Direction::Encipher);
}

void decyrptDataWithBlowfishKey(QByteArray &data, const QString &key)
{
    applyBlowfish(data, qvtfBlowfishKeyBytes(key), Direction::Decipher);
}

void encryptDataWithBlowfishKeyBytes(QByteArray &data, const QByteArray &keyBytes)
{
    applyBlowfish(data, keyBytes, Direction::Encipher);
}

void decyrptDataWithBlowfishKeyBytes(QByteArray &data, const QByteArray &keyBytes)
{
    applyBlowfish(data, keyBytes, Direction::Decipher);
}
