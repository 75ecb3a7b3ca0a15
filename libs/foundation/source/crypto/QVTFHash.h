#pragma once

#include <QByteArray>
#include <QString>

// SHA-1 digests as 20 raw bytes (no text form).

// Of all the data's bytes.
QByteArray qvtfSHAHash(const QByteArray &data);
// Of the string's UTF-8 bytes up to the first NUL.
QByteArray qvtfSHAHash(const QString &string);
