#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The password older documents kept in their document attributes,
// enciphered with the build's legacy key.
namespace QVTLegacyPassword {

QByteArray encipher(const QString &password, mirvo::Error *error = nullptr);
// None for missing or unreadable data.
std::optional<QString> decipher(const QByteArray &data);
// The password of the older store at the path (read from a copy, never
// written); none when it keeps none. False with the error when the store
// cannot be read.
bool passwordOfStore(const QString &storePath, std::optional<QString> *password, mirvo::Error *error);

} // namespace QVTLegacyPassword
