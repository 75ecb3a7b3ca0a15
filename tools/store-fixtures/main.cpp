// mirvo-store-fixture <folder>: writes this build's store fixture into the
// folder, document.mirvo and its twin protected.mirvo (password "fixture"),
// and prints the model's version identifier.
// mirvo-store-fixture --encrypt <package> <new package>: writes an
// unprotected package of any model version anew as its encrypted twin
// (password "fixture"): the store as it is, encrypted, and every other file
// sealed, with no model involved, so a fixture of an earlier model gains the
// twin it would have had.
#include "FixtureContent.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPackageFiles.h"

#include "store/PersistentStoreCoordinator.h"
#include "store/SqliteConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {

const char *const kFixturePassword = "fixture";

// One package, made, filled and saved; closed when it goes.
bool writeDocument(const QString &path, const std::optional<QString> &password, mirvo::Error *error)
{
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    const bool written = (!password || package->setPassword(password, error)) && package->writeToURL(path, error)
        && package->setupDefaultTransactionTypes(error) && writeFixtureContent(*package, error) && package->save(error);
    package.reset();
    QCoreApplication::processEvents(); // queued releases run here
    return written;
}

bool copyFolder(const QDir &from, const QDir &to)
{
    if (!QDir().mkpath(to.path()))
        return false;
    for (const QFileInfo &entry : from.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const bool copied = entry.isDir() ? copyFolder(QDir(entry.filePath()), QDir(to.filePath(entry.fileName())))
                                          : QFile::copy(entry.filePath(), to.filePath(entry.fileName()));
        if (!copied)
            return false;
    }
    return true;
}

// The store's metadata gains the key the twin's other files are sealed with,
// as a protected document keeps it.
bool keepFilesKey(const QString &store, const mirvo::StoreKey &key, const mirvo::StoreKey &filesKey, mirvo::Error *error)
{
    QVariantMap metadata = mirvo::PersistentStoreCoordinator::metadataForPersistentStore(store, error, &key);
    if (metadata.isEmpty())
        return false;
    metadata.insert(QStringLiteral("MirvoSealedFilesKey"), filesKey.toBytes());
    mirvo::SqliteConnection connection;
    return connection.open(store, mirvo::SqliteConnection::Mode::ReadWrite, error, &key)
        && connection.exec(QStringLiteral("BEGIN IMMEDIATE"), error)
        && mirvo::PersistentStoreCoordinator::writeMetadata(connection, metadata, error)
        && connection.exec(QStringLiteral("COMMIT"), error);
}

int writeEncryptedTwin(const QString &source, const QString &destination)
{
    if (QFileInfo::exists(destination)) {
        std::fprintf(stderr, "mirvo-store-fixture: %s already exists\n", qPrintable(destination));
        return 1;
    }
    const QString store = QString::fromLatin1(kQVTAccountsDataFileName);
    const QString settings = QString::fromLatin1(kQVTSettingsFileName);
    const auto key = mirvo::StoreKey::generate(QString::fromLatin1(kFixturePassword));
    const auto filesKey = mirvo::StoreKey::random();
    mirvo::Error error;
    const QString copy = QDir(destination).filePath(store);
    bool ok = key && filesKey && copyFolder(QDir(source), QDir(destination));
    ok = ok && QFile::remove(copy)
        && mirvo::PersistentStoreCoordinator::writeStoreCopy(QDir(source).filePath(store), nullptr, copy, &*key, &error)
        && keepFilesKey(copy, *key, *filesKey, &error);
    const auto plainSettings = QVTPackageFiles::read(QDir(source).filePath(settings), nullptr);
    ok = ok && (!plainSettings || QVTPackageFiles::write(QDir(destination).filePath(settings), *plainSettings, &*filesKey, &error))
        && QVTPackageFiles::rewriteAll(destination, nullptr, &*filesKey, &error);
    for (const char *companion : {"-wal", "-shm"})
        QFile::remove(copy + QLatin1String(companion));
    if (!ok) {
        std::fprintf(stderr, "mirvo-store-fixture: %s\n", qPrintable(error.localizedDescription()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--encrypt"))
        return writeEncryptedTwin(arguments.at(2), arguments.at(3));
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: mirvo-store-fixture <folder>\n");
        return 2;
    }
    const QDir folder(arguments.at(1));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "mirvo-store-fixture: cannot make %s\n", qPrintable(folder.path()));
        return 1;
    }
    for (const char *name : {"document.mirvo", "protected.mirvo"})
        if (folder.exists(QString::fromLatin1(name))) {
            std::fprintf(stderr, "mirvo-store-fixture: %s already holds %s\n", qPrintable(folder.path()), name);
            return 1;
        }
    mirvo::Error error;
    if (!writeDocument(folder.filePath(QStringLiteral("document.mirvo")), std::nullopt, &error)
        || !writeDocument(folder.filePath(QStringLiteral("protected.mirvo")), QString::fromLatin1(kFixturePassword), &error)) {
        std::fprintf(stderr, "mirvo-store-fixture: %s\n", qPrintable(error.localizedDescription()));
        return 1;
    }
    std::printf("%s\n", qPrintable(qvtAccountsObjectModel()->versionIdentifier()));
    return 0;
}
