#pragma once

#include <QByteArray>
#include <QString>

// The stored form of a document password. New digests are salted and slow:
// version byte 1, the iteration count as a big-endian uint32, a random
// 16-byte salt, then the 32-byte PBKDF2-HMAC-SHA256 key. Older documents
// hold a bare 20-byte SHA-1 of the password's UTF-8 bytes, which is still
// accepted so that they open; the package replaces it after a good open.
namespace QVTPasswordDigest {

enum class Form { None, SHA1, PBKDF2V1, Unknown };

inline constexpr quint32 kIterations = 200'000;
inline constexpr int kSaltLength = 16;
inline constexpr int kKeyLength = 32;
inline constexpr int kLength = 1 + 4 + kSaltLength + kKeyLength;
// Above this a stored count is refused instead of run, so that a hostile
// settings file cannot stall the open for minutes.
inline constexpr quint32 kMaxIterations = 10'000'000;

Form formOf(const QByteArray &stored);
QString formName(Form form); // "sha1", "pbkdf2-v1", empty otherwise

// A new digest with a fresh salt; empty when the system has no randomness.
QByteArray make(const QString &password, quint32 iterations = kIterations);
// Whether the password matches the stored digest, in constant time for
// equal lengths. Unknown forms never match.
bool verify(const QString &password, const QByteArray &stored);

} // namespace QVTPasswordDigest
