#pragma once

#include <QByteArray>
#include <QString>

// Blowfish in ECB mode over the whole 8-byte blocks of a buffer, in place.
// Each block's halves are 32-bit little-endian words (bytes 0-3 the left
// half, least significant byte first); message frames and sync files rely
// on that order. The last length % 8 bytes are left as they are: no
// padding is added or expected, so the length never changes.
//
// The key bytes are the key's UTF-8 form up to its first NUL. A null or
// empty key leaves the data unchanged. A wrong key just yields scrambled
// bytes: nothing here can tell.
void encryptDataWithBlowfishKey(QByteArray &data, const QString &key);
void decyrptDataWithBlowfishKey(QByteArray &data, const QString &key);

// The same with raw key bytes, NULs included (an empty key changes nothing).
void encryptDataWithBlowfishKeyBytes(QByteArray &data, const QByteArray &keyBytes);
void decyrptDataWithBlowfishKeyBytes(QByteArray &data, const QByteArray &keyBytes);

// A key's bytes as the cipher uses them: UTF-8 up to the first NUL.
QByteArray qvtfBlowfishKeyBytes(const QString &key);
