/*
 * Reads, writes and converts package files that are either plain or sealed with a store key. The
 * head of a file tells which form it has, so no list of converted files is kept. rewriteAll walks
 * the folders, opens what is in the old form and puts it back through write; since it skips files
 * already in the new form, a run that stopped halfway can be repeated with the same two keys.
 */
#include "primary/QVTPackageFiles.h"

#include "primary/QVTAccountsPackage.h"

#include "archive/AtomicFile.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/SealedData.h"
#include "store/StoreUpgrade.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace mirvo;

namespace QVTPackageFiles {

namespace {

// Files at the top of the package that are the store's own or the settings.
bool isStoreOrSettings(const QString &name)
{
    // The three suffixed names are the side files SQLite keeps beside a database; they belong to
    // the store and must not be rewritten on their own.
    const QString store = QString::fromLatin1(kQVTAccountsDataFileName);
    return name == QLatin1String(kQVTSettingsFileName) || name == store || name == store + QLatin1String("-wal")
        || name == store + QLatin1String("-shm") || name == store + QLatin1String("-journal");
}

bool isStoreCopy(const QString &name)
{
    // The dot after the full store name marks a copy; the side files go on with a hyphen and so do
    // not match.
    const QString store = QString::fromLatin1(kQVTAccountsDataFileName);
    return name.startsWith(store + QLatin1Char('.'));
}

Error fileError(const QString &text, const QString &path)
{
    QVariantMap info;
    info.insert(QString::fromLatin1(kLocalizedDescriptionKey), text);
    info.insert(QStringLiteral("NSFilePath"), path);
    return Error(QString::fromLatin1(kQVTAccountsPackageErrorDomain), QVTAccountsPackageFolderError, info);
}

} // namespace

std::optional<QByteArray> read(const QString &path, const StoreKey *key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (!SealedData::isSealed(bytes))
        return bytes;
    // Without a key the caller gets nothing, rather than sealed bytes it could take for content.
    if (!key)
        return std::nullopt;
    return SealedData::open(bytes, *key);
}

bool isSealedFile(const QString &path)
{
    QFile file(path);
    // The head is enough to decide, so a large attachment is not read whole.
    return file.open(QIODevice::ReadOnly)
        && SealedData::isSealed(file.read(SealedData::kMagicLength + SealedData::kSaltLength + SealedData::kNonceLength
                                          + SealedData::kTagLength));
}

bool write(const QString &path, const QByteArray &bytes, const StoreKey *key, Error *error)
{
    if (!key)
        return writeFileAtomically(path, bytes, error);
    const QByteArray sealed = SealedData::seal(bytes, *key);
    // Nothing has been written at this point, so a failed sealing leaves the old file in place.
    if (sealed.isEmpty()) {
        setError(error, fileError(QStringLiteral("The file %1 cannot be sealed").arg(path), path));
        return false;
    }
    return writeFileAtomically(path, sealed, error);
}

void removeStoreCopies(const QString &packagePath)
{
    const QDir package(packagePath);
    for (const QString &name : package.entryList(QDir::Files | QDir::Hidden)) {
        if (isStoreCopy(name))
            QFile::remove(package.filePath(name));
    }
}

bool rewriteAll(const QString &packagePath, const StoreKey *from, const StoreKey *to, Error *error)
{
    const QDir package(packagePath);
    QDirIterator it(packagePath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // The names are compared at the top level only: a file in a subfolder that happens to
        // share one of them is converted like the rest.
        if (info.absolutePath() == package.absolutePath() && (isStoreOrSettings(info.fileName()) || isStoreCopy(info.fileName())))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            setError(error, fileError(QStringLiteral("The file %1 cannot be read").arg(path), path));
            return false;
        }
        // A file already in its new form is known by its head: a package
        // that is whole costs no more than that at each open.
        const QByteArray head = file.read(SealedData::kMagicLength + SealedData::kSaltLength + SealedData::kNonceLength
                                          + SealedData::kTagLength);
        const bool sealed = SealedData::isSealed(head);
        // Sealed files are compared by salt, so one sealed under an earlier key goes on to be
        // rewritten, while one with the salt of `to` is left.
        if ((sealed && to && SealedData::saltOf(head) == to->salt()) || (!sealed && !to))
            continue;
        // The read position is already past the head, so the two parts together make the whole
        // file.
        const QByteArray bytes = head + file.readAll();
        file.close();
        // A plain file is taken as it is; a sealed one needs `from`, and fails when that is null
        // or does not open it.
        std::optional<QByteArray> plain = sealed ? (from ? SealedData::open(bytes, *from) : std::nullopt) : bytes;
        if (!plain) {
            setError(error, fileError(QStringLiteral("The file %1 is sealed with another password").arg(path), path));
            return false;
        }
        // Files converted before a failure stay in the new form; nothing is rolled back.
        if (!write(path, *plain, to, error))
            return false;
    }
    return true;
}

} // namespace QVTPackageFiles
