/*
 * Turns a byte array into an AES-256-GCM envelope and back through OpenSSL's EVP interface. Both
 * directions draw the same file key from the StoreKey, feed the magic and salt to the cipher as
 * associated data, and wipe the file key before returning. The way back first checks layout and
 * salt, so bytes that cannot match are turned away before a key is drawn. Nothing is kept between
 * calls.
 */
#include "store/SealedData.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace mirvo::SealedData {

namespace {

// Sealing and opening both draw the file key with this text, so it must stay as it is for files
// already on disk to open.
const QByteArray kPurpose = QByteArrayLiteral("Mirvo package files");

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// data() detaches a shared array first, so writing through this pointer never reaches another
// copy.
unsigned char *bytes(QByteArray &a) { return reinterpret_cast<unsigned char *>(a.data()); }
const unsigned char *bytes(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }

} // namespace

// 8 + 16 = 24 bytes, left readable so that the salt can be had before any key exists. The nonce
// starts right after.
constexpr int kHeaderLength = kMagicLength + kSaltLength;

bool isSealed(const QByteArray &data)
{
    // The smallest sealed file holds no contents: 24 + 12 + 16 = 52 bytes. This looks at the form
    // alone; only open() finds out whether the bytes are genuine.
    return data.size() >= kHeaderLength + kNonceLength + kTagLength && data.startsWith(QByteArray(kMagic, kMagicLength));
}

QByteArray saltOf(const QByteArray &sealed)
{
    return isSealed(sealed) ? sealed.mid(kMagicLength, kSaltLength) : QByteArray();
}

QByteArray seal(const QByteArray &plain, const StoreKey &key)
{
    QByteArray fileKey = key.subkey(kPurpose);
    if (fileKey.isEmpty())
        return {};
    // 100 bytes of contents take 24 + 12 + 100 + 16 = 152. The array may start uninitialised
    // because each part of it is written below, and it is returned only when every step succeeded.
    QByteArray out(kHeaderLength + kNonceLength + plain.size() + kTagLength, Qt::Uninitialized);
    memcpy(out.data(), kMagic, kMagicLength);
    memcpy(out.data() + kMagicLength, key.salt().constData(), kSaltLength);
    unsigned char *nonce = bytes(out) + kHeaderLength;
    unsigned char *body = nonce + kNonceLength;
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0, finalWritten = 0;
    // The first failing step ends the chain. The order matters: cipher, nonce length, then key and
    // nonce, then the header, then the contents; the tag exists only after the final call. The
    // nonce must be fresh each time, since GCM loses its protection when one repeats under the
    // same key.
    const bool ok = context && RAND_bytes(nonce, kNonceLength) == 1
        && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1
        && EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(fileKey), nonce) == 1
        && EVP_EncryptUpdate(context.get(), nullptr, &written, bytes(out), kHeaderLength) == 1 // authenticated, not secret
        && EVP_EncryptUpdate(context.get(), body, &written, bytes(plain), int(plain.size())) == 1
        && EVP_EncryptFinal_ex(context.get(), body + written, &finalWritten) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, body + plain.size()) == 1;
    wipeBytes(fileKey);
    // A sealed result is never shorter than 52 bytes, so an empty array can only mean failure.
    return ok ? out : QByteArray();
}

std::optional<QByteArray> open(const QByteArray &sealed, const StoreKey &key)
{
    if (!isSealed(sealed) || saltOf(sealed) != key.salt())
        return std::nullopt;
    QByteArray fileKey = key.subkey(kPurpose);
    if (fileKey.isEmpty())
        return std::nullopt;
    // Cannot be negative, as isSealed() has checked the minimum size: 52 bytes give 0, 152 give
    // 100.
    const qsizetype length = sealed.size() - kHeaderLength - kNonceLength - kTagLength;
    const unsigned char *nonce = bytes(sealed) + kHeaderLength;
    const unsigned char *body = nonce + kNonceLength;
    QByteArray tag(reinterpret_cast<const char *>(body + length), kTagLength);
    QByteArray plain(length, Qt::Uninitialized);
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0, finalWritten = 0;
    // Mirrors the steps of seal(). The tag must be set before the final call, which is where it is
    // compared; until then the decrypted bytes are unproven.
    const bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1
        && EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(fileKey), nonce) == 1
        && EVP_DecryptUpdate(context.get(), nullptr, &written, bytes(sealed), kHeaderLength) == 1
        && EVP_DecryptUpdate(context.get(), bytes(plain), &written, body, int(length)) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag.data()) == 1
        && EVP_DecryptFinal_ex(context.get(), bytes(plain) + written, &finalWritten) == 1;
    wipeBytes(fileKey);
    // The buffer may already hold decrypted bytes that failed the tag check, so they are wiped
    // rather than handed out.
    if (!ok) {
        wipeBytes(plain);
        return std::nullopt;
    }
    // May be empty: a file sealed from no contents opens to an empty array, which is why failure
    // is nullopt instead.
    return plain;
}

} // namespace mirvo::SealedData
