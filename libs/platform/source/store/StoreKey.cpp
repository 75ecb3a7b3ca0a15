#include "store/StoreKey.h"

#include <QFile>
#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

namespace mirvo {

namespace {

constexpr char kPlainHeader[] = "SQLite format 3"; // and a zero byte: 16 bytes

} // namespace

void wipeBytes(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

StoreKey::StoreKey(QByteArray key, QByteArray salt)
    : m_key(std::move(key))
    , m_salt(std::move(salt))
{
}

StoreKey::StoreKey(const StoreKey &other)
    : m_key(other.m_key.constData(), other.m_key.size()) // a deep copy, wiped on its own
    , m_salt(other.m_salt)
{
}

StoreKey &StoreKey::operator=(const StoreKey &other)
{
    if (this != &other) {
        wipeBytes(m_key);
        m_key = QByteArray(other.m_key.constData(), other.m_key.size());
        m_salt = other.m_salt;
    }
    return *this;
}

StoreKey::~StoreKey()
{
    wipeBytes(m_key);
}

std::optional<StoreKey> StoreKey::derive(const QString &password, const QByteArray &salt)
{
    if (salt.size() != kSaltLength)
        return std::nullopt;
    QByteArray secret = password.toUtf8();
    QByteArray key(kKeyLength, Qt::Uninitialized);
    const bool ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                                      reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                      kDerivationRounds, EVP_sha256(), kKeyLength,
                                      reinterpret_cast<unsigned char *>(key.data()))
        == 1;
    wipeBytes(secret);
    if (!ok) {
        wipeBytes(key);
        return std::nullopt;
    }
    return StoreKey(std::move(key), salt);
}

std::optional<StoreKey> StoreKey::generate(const QString &password)
{
    QByteArray salt(kSaltLength, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltLength) != 1)
        return std::nullopt;
    // The salt stands where a plain store's header does: one that happened
    // to spell it would make the store look plain.
    if (salt.startsWith(QByteArray(kPlainHeader)))
        salt[0] = char(salt[0] ^ 0x80);
    return derive(password, salt);
}

std::optional<StoreKey> StoreKey::random()
{
    QByteArray bytes(kKeyLength + kSaltLength, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), int(bytes.size())) != 1)
        return std::nullopt;
    auto key = fromBytes(bytes);
    wipeBytes(bytes);
    return key;
}

std::optional<StoreKey> StoreKey::fromBytes(const QByteArray &bytes)
{
    if (bytes.size() != kKeyLength + kSaltLength)
        return std::nullopt;
    return StoreKey(QByteArray(bytes.constData(), kKeyLength), bytes.mid(kKeyLength));
}

bool StoreKey::isEncryptedStore(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(24);
    if (head.size() < 24 || head.startsWith(QByteArray(kPlainHeader, sizeof kPlainHeader)))
        return false;
    // The cipher leaves bytes 16 to 23 of the first page as SQLite wrote
    // them (it needs the page size before it can decrypt): a page size, the
    // file format versions, the 32 bytes each page reserves for its nonce and
    // tag, and SQLite's fixed payload fractions. Anything else is not a store.
    const auto byte = [&](int i) { return quint8(head[i]); };
    const int pageSize = byte(16) << 8 | byte(17);
    const bool powerOfTwo = pageSize == 1 || (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0);
    return powerOfTwo && byte(18) >= 1 && byte(18) <= 2 && byte(19) >= 1 && byte(19) <= 2 && byte(20) == 32
        && byte(21) == 64 && byte(22) == 32 && byte(23) == 32;
}

QByteArray StoreKey::saltOfStore(const QString &path)
{
    if (!isEncryptedStore(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = file.read(kSaltLength);
    return salt.size() == kSaltLength ? salt : QByteArray();
}

namespace {

// The cipher's page: its text, then a 16-byte nonce and the 16-byte
// Poly1305 tag over everything before the tag. The tag's key is the first
// half of the ChaCha20 block at the nonce's first 12 bytes, counted from its
// last 4 (little-endian) exclusive-or the page number.
constexpr int kPageNonceLength = 16;
constexpr int kPageTagLength = 16;

bool pageTagMatches(const QByteArray &key, const QByteArray &page, quint32 pageNumber)
{
    const qsizetype text = page.size() - kPageNonceLength - kPageTagLength;
    const auto *bytes = reinterpret_cast<const unsigned char *>(page.constData());
    const unsigned char *nonce = bytes + text;
    unsigned char iv[16];
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(nonce + 12) ^ pageNumber, iv);
    memcpy(iv + 4, nonce, 12);
    unsigned char block[64] = {};
    unsigned char tagKey[64];
    int length = 0;
    EVP_CIPHER_CTX *cipher = EVP_CIPHER_CTX_new();
    bool ok = cipher && EVP_EncryptInit_ex(cipher, EVP_chacha20(), nullptr,
                                           reinterpret_cast<const unsigned char *>(key.constData()), iv) == 1
        && EVP_EncryptUpdate(cipher, tagKey, &length, block, int(sizeof block)) == 1 && length == int(sizeof block);
    EVP_CIPHER_CTX_free(cipher);
    unsigned char tag[kPageTagLength];
    size_t tagLength = 0;
    EVP_MAC *poly = ok ? EVP_MAC_fetch(nullptr, "POLY1305", nullptr) : nullptr;
    EVP_MAC_CTX *mac = poly ? EVP_MAC_CTX_new(poly) : nullptr;
    ok = mac && EVP_MAC_init(mac, tagKey, 32, nullptr) == 1
        && EVP_MAC_update(mac, bytes, size_t(text + kPageNonceLength)) == 1
        && EVP_MAC_final(mac, tag, &tagLength, sizeof tag) == 1 && tagLength == sizeof tag;
    EVP_MAC_CTX_free(mac);
    EVP_MAC_free(poly);
    OPENSSL_cleanse(tagKey, sizeof tagKey);
    return ok && CRYPTO_memcmp(tag, bytes + text + kPageNonceLength, kPageTagLength) == 0;
}

} // namespace

bool StoreKey::signsAPageOf(const QString &path) const
{
    QFile file(path);
    if (m_key.size() != kKeyLength || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(24);
    if (head.size() < 24)
        return false;
    const int sizeField = quint8(head[16]) << 8 | quint8(head[17]);
    const qint64 pageSize = sizeField == 1 ? 65536 : sizeField;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return false;
    // The first pages are enough: damage that leaves none of them whole
    // leaves nothing to read either.
    constexpr quint32 kPagesTried = 64;
    for (quint32 number = 1; number <= kPagesTried; ++number) {
        if (!file.seek((number - 1) * pageSize))
            break;
        const QByteArray page = file.read(pageSize);
        if (page.size() < pageSize)
            break;
        if (pageTagMatches(m_key, page, number))
            return true;
    }
    return false;
}

QByteArray StoreKey::cipherKey() const
{
    QByteArray text;
    text.reserve(4 + kKeyLength + kSaltLength);
    text.append("raw:", 4).append(m_key).append(m_salt);
    return text;
}

QByteArray StoreKey::subkey(const QByteArray &purpose) const
{
    QByteArray out(kKeyLength, Qt::Uninitialized);
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
    size_t length = size_t(out.size());
    const bool ok = context && EVP_PKEY_derive_init(context) == 1
        && EVP_PKEY_CTX_set_hkdf_md(context, EVP_sha256()) == 1
        && EVP_PKEY_CTX_set1_hkdf_salt(context, reinterpret_cast<const unsigned char *>(m_salt.constData()), int(m_salt.size())) == 1
        && EVP_PKEY_CTX_set1_hkdf_key(context, reinterpret_cast<const unsigned char *>(m_key.constData()), int(m_key.size())) == 1
        && EVP_PKEY_CTX_add1_hkdf_info(context, reinterpret_cast<const unsigned char *>(purpose.constData()), int(purpose.size())) == 1
        && EVP_PKEY_derive(context, reinterpret_cast<unsigned char *>(out.data()), &length) == 1 && length == size_t(out.size());
    EVP_PKEY_CTX_free(context);
    if (!ok)
        wipeBytes(out);
    return out;
}

} // namespace mirvo
