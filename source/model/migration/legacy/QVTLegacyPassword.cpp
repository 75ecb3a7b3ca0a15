/*
 * Turns a password into the enciphered bytes that older documents hold and back again, and reads
 * it out of an older store. Enciphering archives the string and then encrypts the archive;
 * deciphering undoes the two steps in reverse, so both have to change together. The store reader
 * picks the older model by the metadata, opens the store with it and passes the stored bytes to
 * the deciphering.
 */
#include "migration/legacy/QVTLegacyPassword.h"

#include "migration/legacy/QVTLegacyModels.h"
#include "archive/ClassicArchiver.h"
#include "archive/ClassicUnarchiver.h"
#include "crypto/QVTFEncryption.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#ifndef MIRVO_LEGACY_PASSWORD_KEY
#error "MIRVO_LEGACY_PASSWORD_KEY must be set by the build"
#endif

namespace QVTLegacyPassword {

namespace {
QString key()
{
    return QStringLiteral(MIRVO_LEGACY_PASSWORD_KEY);
}
} // namespace

QByteArray encipher(const QString &password, mirvo::Error *error)
{
    QByteArray archive = mirvo::ClassicArchiver::archivedDataWithRootObject(password, error);
    if (archive.isEmpty())
        return {};
    encryptDataWithBlowfishKey(archive, key());
    return archive;
}

std::optional<QString> decipher(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    // Decryption works in place, so it gets a copy and the caller's bytes stay as they were.
    QByteArray archive = data;
    decyrptDataWithBlowfishKey(archive, key());
    mirvo::Error error;
    const QVariant value = mirvo::ClassicUnarchiver::unarchiveObjectWithData(archive, &error);
    // An archive that opens but holds something other than a string counts as no password too.
    if (!error.isNull() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool passwordOfStore(const QString &storePath, std::optional<QString> *password, mirvo::Error *error)
{
    *password = std::nullopt;
    const QVariantMap metadata = mirvo::PersistentStoreCoordinator::metadataForPersistentStore(storePath, error);
    const QVTLegacyModel *legacy = qvtLegacyModelForStoreMetadata(metadata);
    // Metadata that fits no older model is a success without a password; empty metadata is a
    // failure.
    if (!legacy)
        return !metadata.isEmpty();
    auto coordinator = std::make_shared<mirvo::PersistentStoreCoordinator>(legacy->model);
    if (!coordinator->addPersistentStore(storePath, error))
        return false;
    mirvo::ManagedObjectContext context(coordinator);
    mirvo::Error fetchError;
    const QList<mirvo::ManagedObject *> attributes =
        context.executeFetchRequest(mirvo::FetchRequest(QStringLiteral("DocumentAttributes")), &fetchError);
    // With several attribute objects, the last one fetched decides.
    if (!attributes.isEmpty())
        *password = decipher(attributes.last()->dataValue(QStringLiteral("password")));
    return true;
}

} // namespace QVTLegacyPassword
