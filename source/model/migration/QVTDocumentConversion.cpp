/*
 * Turns a document store of an earlier format into a package of the current one at a save path.
 * The work happens in a hidden folder beside that path: the older store is copied, its password
 * checked, the copy migrated into a new package, and that package opened as a document, repaired
 * and saved. The helpers then flush the package to disk and rename it into place, so a failure or
 * cancellation before that rename leaves the save path as it was.
 */
#include "migration/QVTDocumentConversion.h"

#include "migration/QVTStoreMigration.h"
#include "migration/legacy/QVTLegacyPassword.h"
#include "base/QVTFLogging.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTAccountsPackageFixupDatabase.h"
#include "primary/QVTAccountsPackageMigration.h"
#include "primary/QVTFeaturePackages.h"
#include "store/ManagedObjectContext.h"
#include "store/MigrationManager.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/UndoManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace mirvo;

namespace {

Error folderError(const QString &text)
{
    return Error(QString::fromLatin1(kQVTAccountsPackageErrorDomain), QVTAccountsPackageFolderError, text);
}

// For a save path ending in "Home.mirvo" this gives ".Home.mirvo.converting-". Creation and
// cleanup of work folders both use it, so they must keep agreeing on the name.
QString privatePrefix(const QFileInfo &save)
{
    return QStringLiteral(".") + save.fileName() + QStringLiteral(".converting-");
}

// Folders an earlier run left when it was stopped: only ever ours.
void removeStaleWork(const QFileInfo &save)
{
    QDir parent(save.absolutePath());
    // The names begin with a dot, so without QDir::Hidden the listing would pass them over.
    const QStringList stale = parent.entryList({privatePrefix(save) + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : stale)
        QDir(parent.filePath(name)).removeRecursively();
}

void syncPath(const QString &path)
{
    // A directory can be opened only for reading, and fsync accepts such a descriptor, so one
    // function serves both files and folders.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Every file of the new package on disk before it takes the save path's name.
void syncTree(const QString &folder)
{
    // Contents are flushed first, then the subfolders that hold their names, and the top folder
    // last, since the iterators do not return it.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        syncPath(files.next());
    QDirIterator folders(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext())
        syncPath(folders.next());
    syncPath(folder);
}

// The finished package takes the save path in one step: a new name is
// renamed onto it, an existing one is exchanged with it, so that no moment
// leaves the save path missing or half written.
bool moveIntoPlace(const QString &package, const QString &savePath, Error *error)
{
    const QByteArray from = QFile::encodeName(package);
    const QByteArray to = QFile::encodeName(savePath);
    int rc = 0;
    // exists() follows links and is false for a link whose target is gone. The second test sends
    // such a link to the exchange too; the other branch would fail because the name is taken.
    if (QFileInfo::exists(savePath) || QFileInfo(savePath).isSymLink()) {
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
        if (rc == 0) {
            // What was at the save path is now at the package's old place.
            syncPath(QFileInfo(savePath).absolutePath());
            // Looked up only after the exchange, so it describes the item that was replaced. A
            // link to a folder is removed as a link, which leaves the folder it points to
            // untouched.
            const QFileInfo old(package);
            if (old.isDir() && !old.isSymLink())
                QDir(package).removeRecursively();
            else
                QFile::remove(package);
            return true;
        }
    } else {
        // If something has appeared at the save path since the test above, this fails instead of
        // overwriting it.
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc == 0) {
            syncPath(QFileInfo(savePath).absolutePath());
            return true;
        }
    }
    if (error)
        *error = folderError(QStringLiteral("The converted document cannot be moved to %1: %2")
                                 .arg(savePath, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

} // namespace

// An empty optional means failure or cancellation. A default result means there was nothing to
// convert, and one with passwordNeeded set means the caller must ask and call again; in both cases
// nothing was written to the save path.
std::optional<QVTConversionResult> QVTDocumentConversion::convert(const QString &source, const QString &savePath,
                                                                  const std::optional<QString> &password,
                                                                  const Progress &progress, Error *error,
                                                                  const ShouldCancel &shouldCancel)
{
    // Cancellation gets its own error code, so a caller can tell it from a failure although both
    // return an empty optional. Without a callback nothing is ever cancelled.
    auto cancelled = [&](bool lastChance = false) {
        if (!shouldCancel || !shouldCancel(lastChance))
            return false;
        if (error)
            *error = Error(QString::fromLatin1(kMigrationErrorDomain), MigrationCancelled,
                           qvtLocalizedString(QStringLiteral("The conversion was cancelled.")));
        return true;
    };
    auto tell = [&](double fraction, const char *message) {
        if (progress)
            progress(fraction, qvtLocalizedString(QString::fromLatin1(message)));
    };
    const QFileInfo sourceInfo(source);
    // For a package folder the store is the data file inside it; a plain file is itself the store.
    const QString sourceStore =
        sourceInfo.isDir() ? QVTAccountsPackage::accountsDataURLPathForPackageAtPath(source) : sourceInfo.absoluteFilePath();
    if (sourceInfo.suffix() == QLatin1String("mirvoxml"))
        return QVTConversionResult{};
    // Three outcomes: empty when the check itself failed, false when no migration is needed, true
    // to go on.
    const std::optional<bool> needed = QVTStoreMigration::needToMigrateFileAtURL(sourceStore, error);
    if (!needed)
        return std::nullopt;
    if (!*needed)
        return QVTConversionResult{};

    const QFileInfo save(savePath);
    // A path ending in a slash has an empty file name and is refused here. The save path itself
    // need not exist, only its parent folder.
    if (save.fileName().isEmpty() || !QFileInfo(save.absolutePath()).isDir()) {
        if (error)
            *error = folderError(QStringLiteral("The folder of %1 does not exist.").arg(savePath));
        return std::nullopt;
    }
    // Must run before the new work folder is made, whose name matches the same pattern.
    removeStaleWork(save);
    // Being in the same parent folder keeps the final rename within one file system, which
    // renameat2 requires. The destructor deletes the folder, so each return below cleans up after
    // itself.
    QTemporaryDir work(QDir(save.absolutePath()).filePath(privatePrefix(save) + QStringLiteral("XXXXXX")));
    if (!work.isValid()) {
        if (error)
            *error = folderError(QStringLiteral("No folder for the conversion can be made beside %1.").arg(savePath));
        return std::nullopt;
    }
    tell(0, "Updating data from previous version of Mirvo...");

    // The older store is only ever read: everything works on a copy.
    const QString snapshot = work.filePath(QStringLiteral("source.store"));
    if (cancelled() || !MigrationManager::snapshotStore(sourceStore, snapshot, error) || cancelled())
        return std::nullopt;
    std::optional<QString> storedPassword;
    if (!QVTLegacyPassword::passwordOfStore(snapshot, &storedPassword, error))
        return std::nullopt;
    // A missing and a wrong password are treated alike, before the long migration starts. A
    // password given for a store that has none is ignored.
    if (storedPassword && (!password || *password != *storedPassword)) {
        QVTConversionResult result;
        result.passwordNeeded = true;
        return result;
    }

    const QString package = work.filePath(QStringLiteral("package"));
    const QString temporary = work.filePath(QStringLiteral("temporary"));
    if (!QDir().mkpath(package) || !QDir().mkpath(temporary)) {
        if (error)
            *error = folderError(QStringLiteral("No folder for the conversion can be made beside %1.").arg(savePath));
        return std::nullopt;
    }
    QVTConversionResult result;
    QVTStoreMigration::Options options;
    // The migration is given the snapshot, which lies in the work folder, so the original store's
    // folder has to be passed separately.
    options.sourceStoreFolder = QFileInfo(sourceStore).absolutePath();
    options.temporaryFolder = temporary;
    // The new store is read, repaired, saved and synced below before it
    // takes the save path; a stopped conversion leaves it in the work folder.
    options.unsyncedDestination = true;
    // Migration fills the first 80 percent of the progress: a fraction of 0.5 is reported as 0.4.
    options.progress = [&](double fraction) { tell(0.8 * fraction, "Updating data from previous version of Mirvo..."); };
    if (shouldCancel)
        options.shouldCancel = [&] { return shouldCancel(false); };
    // The repairs work on in the context that wrote the new store: its
    // objects are not freed and read from the store again.
    std::unique_ptr<ManagedObjectContext> converted;
    options.destinationContext = &converted;
    QVariantMap info;
    if (!QVTStoreMigration::migrateDataAtURL(snapshot, QDir(package).filePath(QString::fromLatin1(kQVTAccountsDataFileName)),
                                             options, &info, &result.issues, error))
        return std::nullopt;

    if (cancelled())
        return std::nullopt;
    tell(0.8, "Checking over database...");
    {
        std::shared_ptr<QVTAccountsPackage> document = QVTAccountsPackage::initWithPackageType(QVTAccountsPackage::Main);
        // Ownership of the context moves to the document here, and `converted` is empty
        // afterwards.
        document->setManagedObjectContext(std::move(converted));
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            document->addFeaturePackage(feature);
        if (!document->readFromURLWithOpenStore(package, error) || cancelled())
            return std::nullopt;
        // The repairs are saved at once and never taken back: no undo steps.
        const UndoRegistrationPause noUndo(document->managedObjectContext()->undoManager());
        // Both repairs come before the number is updated and before the save below, so one save
        // covers them. Only the second one reports issues, which are added to those of the
        // migration.
        qvtFixupTransactionTypesAfterMigration(document.get());
        result.issues.append(qvtFixupDataAfterMigration(document.get()));
        qvtUpdateFixupDatabaseNumber(document.get());
        // Carries the older document's password over to the new one; it has to be set before the
        // save.
        if (storedPassword && !document->setPassword(*storedPassword, error))
            return std::nullopt;
        if (!document->save(error))
            return std::nullopt;
        PersistentStoreCoordinator *coordinator = document->managedObjectContext()->persistentStoreCoordinator().get();
        // Metadata can still be pending after the save, so it is written before the checkpoint.
        if (coordinator->hasPendingMetadata() && !coordinator->saveMetadata(error))
            return std::nullopt;
        if (!coordinator->checkpoint(error))
            return std::nullopt;
        // The document is let go before its files are flushed and its folder is renamed.
        document.reset();
        QCoreApplication::processEvents(); // queued releases of the package run here
    }
    QDir(temporary).removeRecursively();
    // Flushing comes before the rename; otherwise a power loss could leave the new name pointing
    // at incomplete files.
    syncTree(package);
    // The callback receives true only here, because no later step asks it again.
    if (cancelled(true) || !moveIntoPlace(package, savePath, error))
        return std::nullopt;
    tell(1, "Checking over database...");
    return result;
}
