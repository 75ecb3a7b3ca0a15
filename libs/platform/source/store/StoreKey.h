#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace mirvo {

// The key of an encrypted store, and of the other files of its document.
//
// A store encrypted with a password is SQLite with ChaCha20-Poly1305 pages:
// its first 16 bytes are the salt, every page carries its nonce and tag.
// The key is derived the way the cipher itself derives it (PBKDF2-HMAC-SHA256
// over the password's UTF-8 bytes and that salt, at the cipher's default
// rounds), so the file opens with the bare password too; deriving it once
// here spares every connection of the document another derivation.
//
// The value wipes its bytes when it goes; copies are separate wiped copies.
class StoreKey
{
public:
    static constexpr int kKeyLength = 32;
    static constexpr int kSaltLength = 16;
    static constexpr int kDerivationRounds = 64007;

    // The key of `password` with `salt` (kSaltLength bytes); nullopt for a
    // salt of another length or a failing derivation.
    static std::optional<StoreKey> derive(const QString &password, const QByteArray &salt);
    // The key of `password` with a fresh random salt: for a store about to
    // be written encrypted.
    static std::optional<StoreKey> generate(const QString &password);

    // A key of random bytes, not of a password: what seals the other files
    // of a protected document (its "salt" names it in the files it seals).
    static std::optional<StoreKey> random();
    // The key as bytes (key, then salt) and back: kept inside the encrypted store.
    QByteArray toBytes() const { return m_key + m_salt; }
    static std::optional<StoreKey> fromBytes(const QByteArray &bytes);

    // Whether the file at `path` is a store that only a key opens: its first
    // page says so (see isEncryptedStore's body); a damaged or foreign file
    // is not taken for one.
    static bool isEncryptedStore(const QString &path);
    // The salt of an encrypted store file; empty when it cannot be read.
    static QByteArray saltOfStore(const QString &path);
    // Whether this key is the one the encrypted store at `path` was written
    // with: some page of the file carries the tag this key gives it. A
    // store damaged past reading still knows its key by the pages left
    // whole; another key signs none of them.
    bool signsAPageOf(const QString &path) const;

    StoreKey(const StoreKey &other);
    StoreKey &operator=(const StoreKey &other);
    ~StoreKey();

    const QByteArray &key() const { return m_key; }
    const QByteArray &salt() const { return m_salt; }
    // What the cipher takes to skip its own derivation: "raw:" with the key
    // and the salt (the salt is used only for a file it creates).
    QByteArray cipherKey() const;
    // A key for another use of the same secret (the package's sealed files),
    // so no two ciphers ever share one key: HKDF-SHA256 with `purpose`.
    QByteArray subkey(const QByteArray &purpose) const;

    friend bool operator==(const StoreKey &a, const StoreKey &b) { return a.m_key == b.m_key && a.m_salt == b.m_salt; }

private:
    StoreKey(QByteArray key, QByteArray salt);
    QByteArray m_key;
    QByteArray m_salt;
};

// Overwrites the bytes of `bytes` in place, in a way the compiler keeps.
void wipeBytes(QByteArray &bytes);

} // namespace mirvo
