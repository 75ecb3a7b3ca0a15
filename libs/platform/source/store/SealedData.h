#pragma once

#include "store/StoreKey.h"

#include <QByteArray>

#include <optional>

namespace mirvo {

// The files of a protected document beside its store (settings, attachments,
// logs) sealed with AES-256-GCM under a key drawn from the document's key:
// "MVSEALD1", the 16-byte salt of the password's key, a fresh 12-byte nonce,
// the ciphertext and the 16-byte tag. A file names the salt it was sealed
// with, so it opens with the password alone whatever became of the store.
// Magic and salt are authenticated with the contents: a changed byte
// anywhere, or a wrong password, opens nothing.
namespace SealedData {

inline constexpr char kMagic[] = "MVSEALD1";
inline constexpr int kMagicLength = 8;
inline constexpr int kSaltLength = StoreKey::kSaltLength;
inline constexpr int kNonceLength = 12;
inline constexpr int kTagLength = 16;

// Whether `bytes` are sealed (they begin with the magic).
bool isSealed(const QByteArray &bytes);
// The salt of the key `sealed` was sealed with; empty for bytes not sealed.
QByteArray saltOf(const QByteArray &sealed);
// `plain` sealed for the document `key` belongs to; empty on failure.
QByteArray seal(const QByteArray &plain, const StoreKey &key);
// The contents of `sealed`; nullopt when the key is not the one it was
// sealed with, or the bytes were changed.
std::optional<QByteArray> open(const QByteArray &sealed, const StoreKey &key);

} // namespace SealedData

} // namespace mirvo
