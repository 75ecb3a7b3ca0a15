/*
 * Holds an open document: a folder with a store, a settings archive and files in groups, worked on
 * through an object context and its store coordinator. Reading finds the store, checks the
 * password, opens the store or an upgraded private copy, and then tells features and observers;
 * saving looks after a moved folder first, then writes store and settings and announces it.
 * Scratch-pad and background children share the coordinator, and save notifications carry changes
 * between the contexts. A change in the context empties the cached lists. A package takes its own
 * m_lock before the coordinator's lock.
 */
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTAccountsPackageFixupDatabase.h" // document migration: new documents start at the current level

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTUniqueBankID.h"
#include "primary/QVTFeaturePackage.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPackageFiles.h"
#include "primary/QVTPasswordDigest.h"
#include "primary/QVTTransactionType.h"

#include "archive/AtomicFile.h"
#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "locale/Locale.h"
#include "locale/TextFolding.h"
#include "filesystem/QVTFThreading.h"
#include "runloop/ThreadCalls.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/SealedData.h"
#include "store/StoreError.h"
#include "store/StoreFiles.h"
#include "store/UndoManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>

#include <unicode/ucurr.h>

using namespace mirvo;

namespace {

// A local static is made at first use, so the lock exists even if a package is created during
// static initialisation. It guards packageTable(), which holds plain pointers: the constructor
// enters them and the destructor takes them out.
std::mutex &tableLock()
{
    static std::mutex lock;
    return lock;
}

QList<QVTAccountsPackage *> &packageTable()
{
    static QList<QVTAccountsPackage *> table;
    return table;
}

NotificationCenter &center()
{
    return NotificationCenter::defaultCenter();
}

// Makes paths comparable as text: "/a/./b/../c" becomes "/a/c". Symbolic links are not resolved.
// An empty path stays empty and so keeps its meaning of "no folder yet".
QString cleanPath(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

Error packageError(int code, const QString &description, const QString &path = QString())
{
    QVariantMap info;
    info.insert(QString::fromLatin1(kLocalizedDescriptionKey), description);
    if (!path.isEmpty())
        info.insert(QStringLiteral("NSFilePath"), path);
    return Error(QString::fromLatin1(kQVTAccountsPackageErrorDomain), code, info);
}

// One plain path component: no separators, no "." or "..", no NUL. What
// is left of a hostile name is still a name inside the group folder.
QString sanitizedComponent(const QString &name)
{
    // For example "../x" becomes ".._x", and ".." alone becomes "_". Different names can end up
    // the same: "a/b" and "a_b" both give "a_b".
    QString out = name;
    out.replace(QLatin1Char('/'), QLatin1Char('_'));
    out.replace(QLatin1Char('\\'), QLatin1Char('_'));
    out.replace(QChar(0), QLatin1Char('_'));
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out = QStringLiteral("_");
    return out;
}

// The three suffixes are those of SQLite's companion files. They are left out of a folder copy
// together with the store, because a log copied on its own could end up beside a store of another
// moment.
bool isStoreSideFile(const QString &fileName, const QString &storeName)
{
    return fileName == storeName || fileName == storeName + QLatin1String("-wal")
        || fileName == storeName + QLatin1String("-shm") || fileName == storeName + QLatin1String("-journal");
}

// Copies the folder without the store (which the coordinator copies
// consistently itself); the destination must not exist yet.
bool copyFolder(const QString &from, const QString &to, const QString &storeName, Error *error)
{
    if (QFileInfo::exists(to)) {
        setError(error, packageError(QVTAccountsPackageFolderError, QStringLiteral("A file already exists at %1").arg(to), to));
        return false;
    }
    // mkdir makes a single level, so the parent folder must exist already.
    if (!QDir().mkdir(to)) {
        setError(error, packageError(QVTAccountsPackageFolderError, QStringLiteral("Cannot create the folder %1").arg(to), to));
        return false;
    }
    const QDir source(from);
    // Hidden and System bring in dot files and links whose target is missing. The iterator does
    // not follow links, so a linked folder is not entered; the link itself is made anew below.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = source.relativeFilePath(path);
        // A store name counts at the top level alone. A file of the same name inside a group
        // folder has a slash in its relative path and is copied like the others.
        if (!relative.contains(QLatin1Char('/')) && isStoreSideFile(relative, storeName))
            continue;
        const QString target = to + QLatin1Char('/') + relative;
        bool ok = true;
        // Links are tested first, because isDir() looks through a link at its target and would
        // turn a linked folder into an empty real one.
        if (info.isSymLink())
            ok = QFile::link(info.symLinkTarget(), target);
        else if (info.isDir())
            ok = QDir().mkpath(target);
        else
            ok = QFile::copy(path, target);
        // The destination did not exist when this call began, so what is removed here is just the
        // unfinished copy.
        if (!ok) {
            QDir(to).removeRecursively();
            setError(error, packageError(QVTAccountsPackageFolderError, QStringLiteral("Cannot copy %1").arg(path), path));
            return false;
        }
    }
    return true;
}

} // namespace

// --- table -------------------------------------------------------------------

QList<QVTAccountsPackage *> QVTAccountsPackage::allAccountPackages()
{
    // Returns a copy of the table, so callers can loop over it without holding the lock while
    // packages come and go. The plain pointers in it do not keep a package alive.
    std::lock_guard guard(tableLock());
    return packageTable();
}

void QVTAccountsPackage::addAccountPackageToLookupTable(QVTAccountsPackage *package)
{
    std::lock_guard guard(tableLock());
    if (package && !packageTable().contains(package))
        packageTable().append(package);
}

void QVTAccountsPackage::removeAccountPackageFromLookupTable(QVTAccountsPackage *package)
{
    std::lock_guard guard(tableLock());
    packageTable().removeAll(package);
}

// Finds the package that owns this very context. Scratch pads and background packages are found as
// well, since the constructor enters every package in the table. A null context, or one that no
// package owns, gives null and a logged warning.
QVTAccountsPackage *QVTAccountsPackage::accountPackageForManagedObjectContext(const ManagedObjectContext *context)
{
    if (context) {
        std::lock_guard guard(tableLock());
        for (QVTAccountsPackage *package : packageTable())
            if (package->m_context.get() == context)
                return package;
    }
    qCWarning(qvtfLogCategory) << "accountPackageForManagedObjectContext: called with no package - please fix this";
    return nullptr;
}

// Drops what other packages have registered on this package or its context, so that they hold no
// observation of an object that is going away. It works on a copy of the table, which keeps the
// table lock free while the notification center is busy.
void QVTAccountsPackage::removeAccountPackageFromNotificationObservers(QVTAccountsPackage *package)
{
    if (!package)
        return;
    const QList<QVTAccountsPackage *> packages = allAccountPackages();
    for (QVTAccountsPackage *observer : packages) {
        center().removeObserver(observer, QString(), package);
        if (package->m_context)
            center().removeObserver(observer, QString(), package->m_context.get());
    }
}

// The file with the fixed name wins if it exists. Otherwise the first file with the suffix "mirvo"
// is taken: "a.mirvo" before "b.mirvo". The suffix is compared with its case. An empty result
// means that the folder holds no store.
QString QVTAccountsPackage::accountsDataURLPathForPackageAtPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QDir folder(path);
    const QFileInfo preferred(folder.filePath(QString::fromLatin1(kQVTAccountsDataFileName)));
    if (preferred.isFile())
        return cleanPath(preferred.filePath());
    // Byte-wise name order, so the same folder always gives the same store.
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    for (const QString &name : names) {
        if (QFileInfo(name).suffix() == QLatin1String("mirvo") && QFileInfo(folder.filePath(name)).isFile())
            return cleanPath(folder.filePath(name));
    }
    return QString();
}

// Only builds the path. Whether the file exists is for loadSettings to find out, and a document
// without one simply has empty settings.
QString QVTAccountsPackage::settingsURLPathForPackageAtPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    return cleanPath(QDir(path).filePath(QString::fromLatin1(kQVTSettingsFileName)));
}

// --- creation ----------------------------------------------------------------

QVTAccountsPackage::QVTAccountsPackage(qint32 packageType)
    : m_packageType(packageType), m_ownThread(QThread::currentThread())
{
    // The package is in the table before it has a context, so lookups by context pass over it
    // until setManagedObjectContext has run. The thread noted in m_ownThread is the one on which
    // followFolder may act.
    addAccountPackageToLookupTable(this);
}

// Packages must be owned by a shared_ptr: makeChild calls shared_from_this, and the notification
// handlers use weak_from_this.
std::shared_ptr<QVTAccountsPackage> QVTAccountsPackage::initWithPackageType(qint32 packageType)
{
    return std::shared_ptr<QVTAccountsPackage>(new QVTAccountsPackage(packageType));
}

// Makes a main package with a coordinator of its own that has no store yet; readFromURL or
// writeToURL adds one. A null model gives a null package.
std::shared_ptr<QVTAccountsPackage> QVTAccountsPackage::initWithModel(std::shared_ptr<const ObjectModel> model)
{
    if (!model)
        return nullptr;
    auto package = initWithPackageType(Main);
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(std::move(model));
    package->setManagedObjectContext(std::make_unique<ManagedObjectContext>(coordinator));
    return package;
}

// The order of the teardown matters. Observers go first, so that no notification reaches a
// half-destroyed package. Features lose their pointer while the package still exists, and the
// cached lists are dropped before the context whose objects they point to.
QVTAccountsPackage::~QVTAccountsPackage()
{
    std::lock_guard guard(m_lock);
    removeAccountPackageFromNotificationObservers(this);
    center().removeObserver(this);
    for (const auto &feature : std::as_const(m_features))
        feature->setAccountsPackage(nullptr);
    m_features.clear();
    for (auto &list : m_lists)
        list.reset();
    // Pending changes are worked off while the package is still in the table, so code that looks
    // up the package by its context still finds it during this step.
    if (m_context)
        m_context->processPendingChanges();
    removeAccountPackageFromLookupTable(this);
    m_context.reset();
    m_settings.reset();
    m_transactionTypeCache.clear();
    m_packageCalendar.reset();
    // A child may hold the last reference to the main package and may itself end on a background
    // thread, so the reference is handed over to be released on the main thread.
    if (m_mainPackage)
        qvtfReleaseOnMainThread(std::move(m_mainPackage));
}

// A main package has no m_mainPackage and answers with itself; a child answers with the package it
// holds.
QVTAccountsPackage *QVTAccountsPackage::mainAccountsPackage()
{
    return m_mainPackage ? m_mainPackage.get() : this;
}

// Replaces the context together with the observation tied to it; the old context is unobserved
// before the assignment destroys it. The undo depth of 100 is set even on an undo manager that the
// context brought along.
void QVTAccountsPackage::setManagedObjectContext(std::unique_ptr<ManagedObjectContext> context)
{
    if (context.get() == m_context.get())
        return;
    if (m_context)
        center().removeObserver(this, QString(), m_context.get());
    m_context = std::move(context);
    if (m_context) {
        if (!m_context->undoManager())
            m_context->setUndoManager(std::make_unique<UndoManager>());
        m_context->undoManager()->setLevelsOfUndo(100);
        center().addObserver(this, QString::fromLatin1(ManagedObjectContextObjectsDidChangeNotification),
                             m_context.get(), [this](const Notification &n) { objectsInContextChanged(&n); });
    }
    // The lists point to objects of the previous context, so they must not outlive it. Clearing
    // also tells the list observers, which read the lists again.
    for (int i = 0; i < int(CachedList::Count); ++i)
        clearList(CachedList(i));
}

QString QVTAccountsPackage::packageURL() const
{
    std::lock_guard guard(m_lock);
    return m_packageURL;
}

// Used when the document's folder has a new place. An open store is pointed at the file in the new
// folder without being copied, in contrast to the moveStore calls that pass true. If that does not
// work, it is logged and the new path is taken over all the same.
void QVTAccountsPackage::setPackageURL(const QString &path)
{
    const QString url = cleanPath(path);
    std::lock_guard guard(m_lock);
    if (url == m_packageURL)
        return;
    if (m_context) {
        PersistentStoreCoordinator &coordinator = *m_context->persistentStoreCoordinator();
        std::lock_guard storeGuard(coordinator);
        if (coordinator.hasStore()) {
            const QString storePath = accountsDataURLPathForPackageAtPath(url);
            Error error;
            if (storePath.isEmpty() || !coordinator.moveStore(storePath, false, &error))
                qCWarning(qvtfLogCategory) << "setPackageURL: store not found at" << url << error.localizedDescription();
        }
    }
    m_packageURL = url;
}

// --- files -------------------------------------------------------------------

bool QVTAccountsPackage::addStore(const QString &storePath, Error *error)
{
    // Both locks are held while the store is added, in the order used throughout the class.
    // Without a context the answer is false and the error stays untouched.
    std::lock_guard guard(m_lock);
    if (!m_context)
        return false;
    PersistentStoreCoordinator &coordinator = *m_context->persistentStoreCoordinator();
    std::lock_guard storeGuard(coordinator);
    return coordinator.addPersistentStore(storePath, error);
}

namespace {

// Under this key the store's metadata keeps the key that seals the settings and the package files.
// In an encrypted store it can be read only with the store's own key. A different name here would
// leave the sealed files of existing documents without their key.
const QString kFilesKeyMetadataKey = QStringLiteral("MirvoSealedFilesKey");

} // namespace

bool QVTAccountsPackage::addStoreToRead(const QString &storePath, Error *error)
{
    Error storeError;
    if (addStore(storePath, &storeError))
        return true;
    // A store that opens to be read needs no write; one refused for want of
    // a write here is an older one whose upgrade cannot be written beside it.
    const bool unwritableHere = !mayWrite(QFileInfo(storePath).absolutePath()) || !mayWrite(storePath);
    // Both conditions are needed for the private copy: something here really cannot be written,
    // and the failure came from that. Any other error, such as that of a damaged store, is passed
    // on unchanged.
    if (!unwritableHere || !PersistentStoreCoordinator::isUnwritableStoreError(storeError)) {
        setError(error, storeError);
        return false;
    }
    qCInfo(qvtfLogCategory).noquote() << "upgrading a copy of" << storePath << "to read it:" << storeError.localizedDescription();
    return addUpgradedPrivateCopy(storePath, error);
}

bool QVTAccountsPackage::addUpgradedPrivateCopy(const QString &storePath, Error *error)
{
    // The temporary folder belongs to this pointer until the store is open. Every early return
    // therefore deletes the folder and the partial copy with it.
    auto folder = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("mirvo-read-XXXXXX")));
    if (!folder->isValid()) {
        setError(error, packageError(QVTAccountsPackageFolderError,
                                     QStringLiteral("Cannot make a folder to read %1 in").arg(storePath), storePath));
        return false;
    }
    // The store with what its log holds (a crash's): the copy reads as it would.
    const QString copy = folder->filePath(QFileInfo(storePath).fileName());
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        if (!QFileInfo::exists(storePath + suffix))
            continue;
        // QFile::copy takes over the original's permissions, and with a read-only original the
        // upgrade could not be written into the copy. Hence the owner's read and write rights.
        if (!QFile::copy(storePath + suffix, copy + suffix)
            || !QFile::setPermissions(copy + suffix, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            setError(error, packageError(QVTAccountsPackageFolderError, QStringLiteral("Cannot copy %1").arg(storePath),
                                         storePath));
            return false;
        }
    }
    if (!addStore(copy, error))
        return false;
    // Keeps the folder on disk for as long as the copy is in use. A set m_privateCopy also tells
    // readFromURL to treat the document as read-only and keeps mayWriteChange from reopening the
    // copy for writing.
    m_privateCopy = std::move(folder);
    return true;
}

// Opens the document at a path. The password is settled before the store is added, the settings
// are loaded before that too, and features and observers hear of the document last, when all of it
// can be read. Encrypted and plain stores take different ways to check the password and meet again
// at the read-only question.
bool QVTAccountsPackage::readFromURL(const QString &path, const std::optional<QString> &password, Error *error)
{
    const QString url = cleanPath(path);
    const QString storePath = accountsDataURLPathForPackageAtPath(url);
    if (storePath.isEmpty()) {
        setError(error, packageError(QVTAccountsPackageNoStore, QStringLiteral("No document store in %1").arg(url), url));
        return false;
    }
    // The path is taken over before the password is checked, because loadSettings and
    // validPassword find their files through packageURL().
    if (url != packageURL())
        setPackageURL(url);
    if (!m_context)
        return false;
    PersistentStoreCoordinator &coordinator = *m_context->persistentStoreCoordinator();
    // Shared by both ways of checking. Dropping the settings makes the next attempt read them
    // afresh instead of going on with those of the refused one.
    auto refused = [&] {
        setError(error, qvtMakeErrorInvalidPasswordForPackageAtURL(url));
        dropSettings();
        return false;
    };
    // A key from an earlier read belongs to another state of the document and must not be tried on
    // the files of this one.
    m_filesKey.reset();
    if (StoreKey::isEncryptedStore(storePath)) {
        // The store answers for the password: the key it makes with the
        // store's salt opens it, or nothing opens. Its settings and files
        // are sealed with a key the store keeps.
        const auto key = password ? StoreKey::derive(*password, StoreKey::saltOfStore(storePath)) : std::nullopt;
        if (!key)
            return refused();
        // Read without opening it for use: a refusal touches nothing.
        Error storeError;
        const QVariantMap metadata = PersistentStoreCoordinator::metadataForPersistentStore(storePath, &storeError, &*key);
        if (metadata.isEmpty()) {
            // A key that signs none of its pages is another password's; a
            // store its own key cannot read is damaged.
            if (storeError.domain() == QLatin1String(kStoreErrorDomain) && storeError.code() == StoreFileNotADatabase
                && !key->signsAPageOf(storePath))
                return refused();
            setError(error, storeError);
            return false;
        }
        QByteArray filesKey = metadata.value(kFilesKeyMetadataKey).toByteArray();
        m_filesKey = StoreKey::fromBytes(filesKey);
        wipeBytes(filesKey);
        // The settings need just the files' key taken from the metadata, so they can be read
        // before the store is added. If they cannot be read, the whole read ends here with no
        // store added.
        dropSettings();
        loadSettings();
        if (m_settingsUnreadable) {
            m_filesKey.reset();
            setError(error, m_settingsError);
            return false;
        }
        // The coordinator needs the key before it opens the store. If opening fails, the key is
        // taken out again, so a later attempt on a plain store does not meet it.
        coordinator.setStoreKey(key);
        coordinator.setReadsUnwritableStore(true);
        if (!addStoreToRead(storePath, error)) {
            coordinator.setStoreKey(std::nullopt);
            m_filesKey.reset();
            return false;
        }
        // Set after the store is open and not earlier: hasPassword and validPassword take a
        // present m_storeKey as the sign of an open encrypted store.
        m_storeKey = key;
    } else {
        // A plain store: the password check is the settings' digest, made
        // before the store is touched.
        dropSettings();
        loadSettings();
        if (m_settingsUnreadable) {
            setError(error, m_settingsError);
            return false;
        }
        // validPassword accepts anything for a document without a password, so an unprotected one
        // opens with or without a password given.
        if (!validPassword(password))
            return refused();
        // The flag is set when the call comes from readFromURLWithOpenStore; the store is open by
        // then and must not be added a second time.
        if (!m_storeAdopted) {
            coordinator.setStoreKey(std::nullopt);
            coordinator.setReadsUnwritableStore(true);
            if (!addStoreToRead(storePath, error))
                return false;
        }
    }
    // A store read where it cannot be written (itself, or the upgraded copy
    // of it) makes the document one to be read.
    if (coordinator.readOnlyCause() == PersistentStoreCoordinator::ReadOnlyCause::DiskFull)
        m_readOnlyCause = QVTReadOnlyCause::DiskFull;
    else
        m_readOnlyCause = coordinator.isReadOnly() || m_privateCopy
            ? (mayWrite(url) ? QVTReadOnlyCause::StoreFile : QVTReadOnlyCause::Folder)
            : QVTReadOnlyCause::None;
    // Rewriting the protection waits for an open where the package can be written.
    if (password && !isReadOnly() && QVTPasswordDigest::formOf(passwordHash()) == QVTPasswordDigest::Form::SHA1)
        upgradePasswordDigest(*password);
    // Runs only with a password at hand and a document that can be written. For an unprotected
    // document it returns at once, even if a password was passed in.
    if (password && !isReadOnly() && !finishProtection(*password, error))
        return false;

    // Empties the cached lists and posts the change notification by hand, as opening a store does
    // not itself count as a change in the context. Features hear of the load before the general
    // observers do.
    objectsInContextChanged(nullptr);
    const Notification didLoad{QString::fromLatin1(QVTAccountsPackageDidLoad), this, {}};
    for (const auto &feature : allFeaturePackages())
        feature->accountsPackageDidLoad(didLoad);
    center().postNotification(didLoad);
    return true;
}

// Reads a document whose store this package already has open: settings are loaded and the load is
// announced, but no store is added. Another store than the open one is refused, and so is an
// encrypted one. As no password can be passed, a plain store with a password digest is refused by
// readFromURL.
bool QVTAccountsPackage::readFromURLWithOpenStore(const QString &path, Error *error)
{
    const QString storePath = accountsDataURLPathForPackageAtPath(cleanPath(path));
    const QString open = m_context ? m_context->persistentStoreCoordinator()->storePath() : QString();
    if (open.isEmpty() || storePath.isEmpty() || QFileInfo(open).absoluteFilePath() != QFileInfo(storePath).absoluteFilePath()
        || StoreKey::isEncryptedStore(storePath)) {
        setError(error, packageError(QVTAccountsPackageNoStore, QStringLiteral("No document store in %1").arg(path), path));
        return false;
    }
    // The flag lasts for this one call and is taken back whether the read succeeds or not.
    m_storeAdopted = true;
    const bool read = readFromURL(path, std::nullopt, error);
    m_storeAdopted = false;
    return read;
}

// A document read with its password is left wholly in its protected form: a
// document an earlier build protected (a plain store with a password check)
// is encrypted now, and what an interrupted protection left plain is sealed.
bool QVTAccountsPackage::finishProtection(const QString &password, Error *error)
{
    if (!hasPassword())
        return true;
    // There is a digest but no store key, so the store is still plain. setPassword encrypts the
    // store and seals settings and files in one go, which leaves nothing for the steps below.
    if (!m_storeKey)
        return setPassword(password, error);
    // The new key goes into the store before any file is sealed with it. The other way round, an
    // interruption could leave files sealed with a key that is kept nowhere.
    if (!m_filesKey) {
        m_filesKey = StoreKey::random();
        if (!m_filesKey || !keepFilesKeyInStore(error))
            return false;
    }
    // The store's key checks the password; the settings keep a digest beside
    // it for what asks whether and how the document is protected.
    if (passwordHash().isEmpty())
        setSettingsObject(QVTPasswordDigest::make(password), QString::fromLatin1(kQVTPasswordHashSettingsKey));
    // A settings file in plain form is marked for writing although its contents are unchanged,
    // since writing is what seals it.
    if (!QVTPackageFiles::isSealedFile(settingsURLPathForPackageAtPath(packageURL())))
        m_dirtySettings = true;
    if (m_dirtySettings && !writeSettings(error))
        return false;
    // The same key is given for reading and for writing: files that are sealed already can be
    // opened, and plain ones end up sealed.
    return QVTPackageFiles::rewriteAll(packageURL(), filesKey(), filesKey(), error);
}

// Brings the store's metadata in line with m_filesKey: puts the key in, or removes it when there
// is none. Without a store the change stays in memory and counts as success; writeToURL calls this
// again once the store exists. The package must have a context.
bool QVTAccountsPackage::keepFilesKeyInStore(Error *error)
{
    PersistentStoreCoordinator &coordinator = *m_context->persistentStoreCoordinator();
    QVariantMap metadata = coordinator.metadata();
    if (m_filesKey) {
        QByteArray bytes = m_filesKey->toBytes();
        metadata.insert(kFilesKeyMetadataKey, bytes);
        wipeBytes(bytes);
    } else {
        metadata.remove(kFilesKeyMetadataKey);
    }
    coordinator.setMetadata(metadata);
    return !coordinator.hasStore() || coordinator.saveMetadata(error);
}

// Has three ways. A package without a folder makes the folder and a new store in it; a different
// path copies the document there and goes on working in the copy; the same path needs no
// preparation. All three end in save(), which writes the objects and the settings.
bool QVTAccountsPackage::writeToURL(const QString &path, Error *error)
{
    const QString url = cleanPath(path);
    const QString current = packageURL();
    if (current.isEmpty()) {
        if (!QDir().mkdir(url)) {
            const Error failure = packageError(QVTAccountsPackageFolderError,
                                               QStringLiteral("Cannot create the folder %1").arg(url), url);
            if (error)
                qCWarning(qvtfLogCategory) << "new file writeToURL:" << url << "error:" << failure.localizedDescription();
            setError(error, failure);
            return false;
        }
        Error storeError;
        if (!addStore(QDir(url).filePath(QString::fromLatin1(kQVTAccountsDataFileName)), &storeError)) {
            if (error)
                qCWarning(qvtfLogCategory) << "new file writeToURL:" << url << "error:" << storeError.localizedDescription();
            QDir(url).removeRecursively(); // only what this call made
            setError(error, storeError);
            return false;
        }
        // Document migration: a new document has nothing to repair; it starts at the current fix-up level.
        qvtUpdateFixupDatabaseNumber(this);
        if (m_filesKey) // protected before it had a store: the store keeps its files' key
            keepFilesKeyInStore(nullptr);
        if (!m_context->persistentStoreCoordinator()->saveMetadata(&storeError))
            qCWarning(qvtfLogCategory) << "new file writeToURL: fix-up level not written:" << storeError.localizedDescription();
        // The path is set after folder and store exist. If creating them fails, the package still
        // counts as having no folder, and the next call starts from the beginning.
        std::lock_guard guard(m_lock);
        m_packageURL = url;
    } else if (url != current) {
        std::lock_guard guard(m_lock);
        PersistentStoreCoordinator &coordinator = *m_context->persistentStoreCoordinator();
        std::lock_guard storeGuard(coordinator);
        const QString storePath = coordinator.storePath();
        const QString storeName = storePath.isEmpty() ? QString() : QFileInfo(storePath).fileName();
        Error copyError;
        // The folder goes without its store files. The coordinator then copies the store through
        // its own connection and continues in the copy, so that what is still in the log is not
        // lost.
        bool ok = copyFolder(current, url, storeName, &copyError);
        if (ok && coordinator.hasStore())
            ok = coordinator.moveStore(QDir(url).filePath(storeName), true, &copyError);
        if (!ok) {
            if (error)
                qCWarning(qvtfLogCategory) << "moved file writeToURL:" << url << "error:" << copyError.localizedDescription();
            if (QFileInfo::exists(url) && coordinator.storePath() != QDir(url).filePath(storeName))
                QDir(url).removeRecursively();
            setError(error, copyError);
            return false;
        }
        m_packageURL = url;
        // The copy is the person's own: what only could be read is written there.
        m_readOnlyCause = QVTReadOnlyCause::None;
        m_privateCopy.reset();
    }
    return save(error);
}

// Asked of the main package, so that a child and its main give the same answer; setReadOnly stores
// the cause in the same place.
QVTReadOnlyCause QVTAccountsPackage::readOnlyCause() const
{
    return (m_mainPackage ? m_mainPackage.get() : this)->m_readOnlyCause;
}

void QVTAccountsPackage::setReadOnly(QVTReadOnlyCause cause)
{
    mainAccountsPackage()->m_readOnlyCause = cause;
}

Error qvtMakeErrorCannotWritePackageAtURL(const QString &packagePath, QVTReadOnlyCause cause)
{
    QString sentence;
    switch (cause) {
    case QVTReadOnlyCause::StoreFile:
        sentence = qvtLocalizedString(QStringLiteral("“%1” can't be changed, because you can't write to it."));
        break;
    case QVTReadOnlyCause::DiskFull:
        sentence = qvtLocalizedString(QStringLiteral("“%1” can't be changed, because its disk is full."));
        break;
    // None shares the sentence of Folder, so every cause gives a text to show.
    case QVTReadOnlyCause::None:
    case QVTReadOnlyCause::Folder:
        sentence = qvtLocalizedString(QStringLiteral("“%1” can't be changed, because you can't write to its folder."));
        break;
    }
    QVariantMap info;
    // The name is filled in after the translation, which may place it anywhere in its sentence. It
    // is the last path component without its last suffix: "/data/Home.2.docs" is shown as
    // "Home.2".
    info.insert(QString::fromLatin1(kLocalizedDescriptionKey), sentence.arg(QFileInfo(packagePath).completeBaseName()));
    info.insert(QStringLiteral("NSFilePath"), packagePath);
    // A failed save: its box is the document's one save-failure box.
    info.insert(QString::fromLatin1(kQVTAccountsPackageSavedPathKey), packagePath);
    return Error(QString::fromLatin1(kQVTAccountsPackageErrorDomain), QVTAccountsPackageReadOnly, info);
}

// Callers recognise this error by domain and code through qvtIsChangeTakenBack and never by its
// text.
Error qvtMakeErrorChangeTakenBack()
{
    return Error(QString::fromLatin1(kQVTAccountsPackageErrorDomain), QVTAccountsPackageChangeTakenBack,
                 QStringLiteral("The change was taken back."));
}

bool qvtIsChangeTakenBack(const Error &error)
{
    return error.domain() == QLatin1String(kQVTAccountsPackageErrorDomain) && error.code() == QVTAccountsPackageChangeTakenBack;
}

// Called by save() when a read-only document has changes. It first tries to open the store for
// writing where it is, then asks the delegate, and it answers true only if the change can now be
// written.
bool QVTAccountsPackage::mayWriteChange(Error *error)
{
    QVTAccountsPackage &main = *mainAccountsPackage();
    PersistentStoreCoordinator &coordinator = *m_context->persistentStoreCoordinator();
    // A store whose folder was made writable since the open takes the change in its place.
    if (main.m_readOnlyCause != QVTReadOnlyCause::DiskFull && !main.m_privateCopy && coordinator.isReadOnly()) {
        Error reopenError;
        if (coordinator.reopenForWriting(&reopenError)) {
            main.m_readOnlyCause = QVTReadOnlyCause::None;
            return true;
        }
        qCInfo(qvtfLogCategory) << "the store cannot be written:" << reopenError.localizedFailureReason();
    }
    Error answer;
    // The delegate's yes is not enough by itself: the document must have become writable
    // meanwhile, for example through a writeToURL to another folder, which clears the cause.
    if (main.m_delegate && main.m_delegate->accountsPackageMayWriteChange(this, &answer) && !main.isReadOnly())
        return true;
    // The delegate's own error comes first; the general sentence is used when it gave none.
    setError(error, answer.isNull() ? qvtMakeErrorCannotWritePackageAtURL(main.packageURL(), main.m_readOnlyCause) : answer);
    return false;
}

Error qvtMakeErrorPackageFolderLost(const QString &packagePath, bool gone)
{
    QVariantMap info;
    info.insert(QString::fromLatin1(kLocalizedDescriptionKey),
                gone ? QStringLiteral("The folder %1 no longer exists.").arg(packagePath)
                     : QStringLiteral("The folder %1 can no longer be written.").arg(packagePath));
    info.insert(QStringLiteral("NSFilePath"), packagePath);
    info.insert(QString::fromLatin1(kQVTAccountsPackageSavedPathKey), packagePath);
    return Error(QString::fromLatin1(kQVTAccountsPackageErrorDomain),
                 gone ? QVTAccountsPackageFolderGone : QVTAccountsPackageFolderNotWritable, info);
}

// Checks whether the document's folder is still where it was, before a save and before a child is
// made. Here means nothing changed or nothing was checked, Followed means that the document goes
// on in another place, and Lost comes with the error. The work is done for a main package only,
// and on the thread that created it.
QVTAccountsPackage::FolderState QVTAccountsPackage::followFolder(Error *loss)
{
    // m_followingFolder prevents a second round: the delegate asked further down may save the
    // document, and that save comes back to this method.
    if (m_packageType != Main || !m_context || m_followingFolder || QThread::currentThread() != m_ownThread)
        return FolderState::Here;
    PersistentStoreCoordinator &coordinator = *m_context->persistentStoreCoordinator();
    // (A document open to be read, its store or an upgraded private copy of
    // it, is the read-only document's own road.)
    if (!coordinator.hasStore() || coordinator.isReadOnly() || isReadOnly() || packageURL().isEmpty())
        return FolderState::Here;
    QString movedTo;
    const FileWhereabouts::Place place = coordinator.placeOfStore(&movedTo);
    if (place == FileWhereabouts::Place::Moved) {
        const QString folder = QFileInfo(movedTo).absolutePath();
        qCInfo(qvtfLogCategory) << "the document's folder moved from" << packageURL() << "to" << folder;
        setPackageURL(folder);
        // The children share the coordinator, whose store path has been changed already, so they
        // get just the new folder path. Calling setPackageURL on each would move the same store
        // again.
        for (QVTAccountsPackage *child : allAccountPackages())
            if (child != this && child->m_mainPackage.get() == this) {
                std::lock_guard childGuard(child->m_lock);
                child->m_packageURL = m_packageURL;
            }
        if (m_delegate)
            m_delegate->accountsPackageDidMove(this);
        return FolderState::Followed;
    }
    const QString folder = packageURL();
    const bool gone = place == FileWhereabouts::Place::Gone;
    // A folder that is in its place but cannot be written any more is treated like a lost one,
    // because the next save would fail there.
    if (!gone && mayWrite(folder) && mayWrite(coordinator.storePath()))
        return FolderState::Here;
    const Error lost = qvtMakeErrorPackageFolderLost(folder, gone);
    qCWarning(qvtfLogCategory) << "the document's folder is lost:" << lost.localizedDescription();
    m_followingFolder = true;
    const bool goesOn = m_delegate && m_delegate->accountsPackageLostItsFolder(this, lost);
    m_followingFolder = false;
    if (goesOn)
        return FolderState::Followed;
    setError(loss, lost);
    return FolderState::Lost;
}

// Lets an open document go on in another folder after its own was lost. If the old folder's files
// cannot be copied, this is logged and the work continues with an empty folder: the open store is
// what must be kept. The caller usually is a delegate answering followFolder.
bool QVTAccountsPackage::continueInFolder(const QString &path, Error *error)
{
    std::lock_guard guard(m_lock);
    if (!m_context || !m_context->persistentStoreCoordinator()->hasStore())
        return false;
    PersistentStoreCoordinator &coordinator = *m_context->persistentStoreCoordinator();
    std::lock_guard storeGuard(coordinator);
    const QString url = cleanPath(path);
    const QString storeName = QFileInfo(coordinator.storePath()).fileName();
    // What can still be read of the old folder comes along: pictures,
    // attachments; the store itself is copied through its connections.
    Error copyError;
    if (!QFileInfo(m_packageURL).isDir() || !copyFolder(m_packageURL, url, storeName, &copyError)) {
        if (!copyError.isNull())
            qCInfo(qvtfLogCategory) << "continuing elsewhere, not copied:" << copyError.localizedDescription();
        if (!QDir().mkpath(url)) {
            setError(error, packageError(QVTAccountsPackageFolderError, QStringLiteral("Cannot create the folder %1").arg(url), url));
            return false;
        }
    }
    if (!coordinator.moveStore(QDir(url).filePath(storeName), true, error)) {
        QDir(url).removeRecursively();
        return false;
    }
    m_packageURL = url;
    // Children made earlier keep a path of their own and must be told; their contexts already use
    // the moved store through the shared coordinator.
    for (QVTAccountsPackage *child : allAccountPackages())
        if (child != this && child->m_mainPackage.get() == this) {
            std::lock_guard childGuard(child->m_lock);
            child->m_packageURL = url;
        }
    // The settings are written into the new folder with the next save.
    if (m_settings)
        m_dirtySettings = true;
    return true;
}

// Writes the changed objects first and the settings after them, and the settings only if the first
// step succeeded. Looking after the folder is left to main packages; a child saves into the store
// as its main package has it.
bool QVTAccountsPackage::save(Error *error)
{
    if (m_packageType == Main) {
        Error loss;
        if (followFolder(&loss) == FolderState::Lost) {
            setError(error, loss);
            return false;
        }
    }
    // Asked twice on purpose: the delegate behind mayWriteChange may have saved the document
    // elsewhere, and then there is nothing left to write.
    const auto storeChanged = [this] {
        return m_context && m_context->persistentStoreCoordinator()->hasStore() && m_context->hasChanges();
    };
    if (storeChanged() && isReadOnly() && !mayWriteChange(error))
        return false;
    bool result = true;
    bool written = false;
    if (storeChanged()) {
        Error saveError;
        result = m_context->save(&saveError);
        written = result;
        if (!result) {
            qCWarning(qvtfLogCategory) << "After MOC save: error" << saveError.localizedDescription();
            // Only a conflict with another program's save throws the changes away. After any other
            // failure they stay in the context and can be saved again.
            if (saveError.domain() == QLatin1String(kStoreErrorDomain) && saveError.code() == StoreSaveConflict)
                discardUnsavedChanges(); // the other program's save stands
            setError(error, saveError);
        }
    }
    // What only shows the document another way is kept for the session
    // while it is open to be read; a copy it is saved as takes it.
    if (result && m_settings && m_dirtySettings && !isReadOnly()) {
        Error settingsError;
        if (!writeSettings(&settingsError)) {
            result = false;
            // Without a folder writeSettings succeeds but writes nothing, so the else branch
            // counts a real write only when there is a path.
            setError(error, settingsError);
        } else if (!packageURL().isEmpty()) {
            written = true;
        }
    }
    // This is announced even if the settings failed after the store was saved, since that part is
    // on disk and others must take note of it.
    if (written)
        notifyAccountsPackageSaved();
    // The path tells whoever shows the error which document it belongs to.
    if (!result && error && !packageURL().isEmpty())
        error->setUserInfoValue(QString::fromLatin1(kQVTAccountsPackageSavedPathKey), packageURL());
    return result;
}

// Also where another program saved first a change of what this document
// changed: its save stands, and saving again would only be refused again;
// the failure's box says so. What is shown is what the document holds.
void QVTAccountsPackage::discardUnsavedChanges()
{
    ManagedObjectContext &context = *m_context;
    // Changes still pending are worked in first, so that the lists of updated and deleted objects
    // are complete.
    context.processPendingChanges();
    // (Objects inserted here go with the rollback.)
    ManagedObjectList touched = context.updatedObjects();
    touched += context.deletedObjects();
    QSet<QVTAccount *> accounts;
    // Collects the accounts whose registers are affected, and runs both before and after the
    // rollback. If a line was moved from account A to account B, it leads to B before the rollback
    // and to A after it, and both need their order rebuilt.
    const auto noteAccounts = [&] {
        const auto note = [&](QVTLineItem *line) {
            if (line && line->account())
                accounts.insert(line->account());
        };
        for (ManagedObject *object : std::as_const(touched)) {
            if (auto *line = dynamic_cast<QVTLineItem *>(object)) {
                note(line);
            } else if (auto *transaction = dynamic_cast<QVTTransaction *>(object)) {
                for (QVTLineItem *line : transaction->orderedLineItems())
                    note(line);
            } else if (auto *account = dynamic_cast<QVTAccount *>(object)) {
                accounts.insert(account);
            }
        }
        // Their registers list what the rollback brings back, and not what it takes.
        for (QVTAccount *account : std::as_const(accounts))
            account->invalidateLineItemOrder();
    };
    noteAccounts(); // as changed, before the rollback tells the registers
    context.rollback();
    // The recorded undo steps lead to states that the rollback has just taken away.
    if (UndoManager *undo = context.undoManager())
        undo->removeAllActions();
    noteAccounts(); // as saved: a deleted line is in its account again
    // After the rollback the objects still hold the values this document read earlier. Refreshing
    // the lines, their transactions, the touched objects and the accounts makes them show what the
    // other program saved.
    for (QVTAccount *account : std::as_const(accounts)) {
        for (QVTLineItem *line : account->orderedLineItems()) {
            context.refreshObject(line, false);
            if (line->transaction())
                context.refreshObject(line->transaction(), false);
        }
    }
    for (ManagedObject *object : std::as_const(touched))
        context.refreshObject(object, false);
    for (QVTAccount *account : std::as_const(accounts))
        context.refreshObject(account, false);
    clearOrderedLists();
    context.processPendingChanges();
    // Reported like a save, because what the package shows now equals what the store holds.
    notifyAccountsPackageSaved();
}

// Archives the settings and writes them, sealed if there is a files' key. m_settings must be
// loaded: save() checks for it, and the password methods read or change a setting before they come
// here.
bool QVTAccountsPackage::writeSettings(Error *error)
{
    // A file that could not be read is never replaced: it may hold the password.
    if (m_settingsUnreadable) {
        setError(error, m_settingsError);
        return false;
    }
    const QString path = settingsURLPathForPackageAtPath(packageURL());
    if (path.isEmpty())
        return true; // no folder yet: the first write saves them
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(QVariant(*m_settings), error);
    // The archiver may fail without saying why; a general error is filled in then, so a caller who
    // passed an error object always finds one in it.
    if (archive.isEmpty()) {
        if (error && error->isNull())
            *error = packageError(QVTAccountsPackageSettingsWriteFailed, QStringLiteral("The settings cannot be archived"));
        return false;
    }
    if (!QVTPackageFiles::write(path, archive, filesKey(), error))
        return false;
    // Cleared after the write, so settings that could not be written stay marked and go with the
    // next save.
    m_dirtySettings = false;
    return true;
}

// Tells the delegate, then the features, then the observers. It also runs for a background
// package's save, which observedPackageSaved passes on.
void QVTAccountsPackage::notifyAccountsPackageSaved()
{
    if (m_delegate)
        m_delegate->accountsPackageDidSave(this);
    const Notification didSave{QString::fromLatin1(QVTAccountsPackageDidSave), this, {}};
    for (const auto &feature : allFeaturePackages())
        feature->accountsPackageDidSave(didSave);
    center().postNotification(didSave);
}

// An empty result means there is no folder yet or no group was named. The group's name is made a
// single path component, so the group lies directly inside the package folder.
QString QVTAccountsPackage::groupFolderPath(const QString &group) const
{
    const QString folder = packageURL();
    if (folder.isEmpty() || group.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + sanitizedComponent(group);
}

bool QVTAccountsPackage::fileNameExistsInGroup(const QString &fileName, const QString &group) const
{
    if (fileName.isNull())
        return false;
    const QString folder = groupFolderPath(group);
    return !folder.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + sanitizedComponent(fileName));
}

// Gives the path for a file in a group, or the group folder itself if the file name is null. If
// the folder cannot be created, this is logged and the path is returned regardless; the caller
// notices when writing to it.
QString QVTAccountsPackage::packageURLForFileName(const QString &fileName, const QString &group, bool createGroup)
{
    const QString folder = groupFolderPath(group);
    if (folder.isEmpty())
        return QString();
    if (createGroup && !QFileInfo::exists(folder)) {
        if (QDir().mkdir(folder)) {
            // The new folder is on disk at once, without a save(). Only the delegate hears of it,
            // not the features or the observers.
            if (m_delegate)
                m_delegate->accountsPackageDidSave(this);
        } else {
            qCWarning(qvtfLogCategory) << "couldn't create group at path" << folder;
        }
    }
    if (fileName.isNull())
        return folder;
    return folder + QLatin1Char('/') + sanitizedComponent(fileName);
}

bool QVTAccountsPackage::deleteFileNameFromGroup(const QString &fileName, const QString &group, Error *error)
{
    if (fileName.isNull())
        return false;
    const QString path = packageURLForFileName(fileName, group, false);
    // A file that is not there counts as a failure, because QFile::remove returns false for it.
    if (path.isEmpty() || !QFile::remove(path)) {
        setError(error, packageError(QVTAccountsPackageFolderError, QStringLiteral("Cannot remove %1").arg(path), path));
        return false;
    }
    return true;
}

// --- settings and password ---------------------------------------------------

void QVTAccountsPackage::dropSettings()
{
    // With m_settings unset, the next access reads the file again, and the earlier reading error
    // no longer stands in the way.
    m_settings.reset();
    m_settingsUnreadable = false;
    m_settingsError = Error();
}

void QVTAccountsPackage::loadSettings()
{
    // Reads the file once and keeps the result until dropSettings. The map is set to empty before
    // anything can fail, so settings() may dereference it in every case. m_settingsUnreadable
    // tells a damaged file from a missing one and stops writeSettings from replacing it.
    if (m_settings)
        return;
    m_settings = QVariantMap();
    const QString path = settingsURLPathForPackageAtPath(packageURL());
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QFile file(path);
    QByteArray bytes;
    // A settings file is a few kilobytes; anything huge is not ours.
    constexpr qint64 kMaxSettingsSize = 64 * 1024 * 1024;
    Error error;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSettingsSize) {
        error = packageError(QVTAccountsPackageSettingsUnreadable,
                             QStringLiteral("The document settings at %1 cannot be read").arg(path), path);
    } else {
        // Sealed contents are opened with the files' key. With no key or the wrong one the bytes
        // become empty, which yields no settings map, and the file is reported as damaged below.
        bytes = file.readAll();
        if (SealedData::isSealed(bytes))
            bytes = m_filesKey ? SealedData::open(bytes, *m_filesKey).value_or(QByteArray()) : QByteArray();
        const QVariant root =
            KeyedUnarchiver::unarchive(bytes, KeyedArchiveRegistry::shared().registeredClassNames(), &error);
        // Anything but a map at the root counts as damaged, even if the unarchiver had no
        // complaint. An error of the unarchiver itself is kept as the underlying one.
        if (error.isNull() && root.metaType().id() == QMetaType::QVariantMap) {
            m_settings = root.toMap();
            return;
        }
        QVariantMap info;
        info.insert(QString::fromLatin1(kLocalizedDescriptionKey),
                    QStringLiteral("The document settings at %1 are damaged").arg(path));
        info.insert(QStringLiteral("NSFilePath"), path);
        if (!error.isNull())
            info.insert(QString::fromLatin1(kUnderlyingErrorKey), QVariant::fromValue(error));
        error = Error(QString::fromLatin1(kQVTAccountsPackageErrorDomain), QVTAccountsPackageSettingsUnreadable, info);
    }
    m_settingsUnreadable = true;
    m_settingsError = error;
}

const QVariantMap &QVTAccountsPackage::settings()
{
    loadSettings();
    return *m_settings;
}

QVariant QVTAccountsPackage::settingsObjectForKey(const QString &key)
{
    return settings().value(key);
}

// Changes the settings in memory and marks them; the file follows with the next save. Interested
// parties are not told, which setBoolSetting does on top.
void QVTAccountsPackage::setSettingsObject(const QVariant &value, const QString &key)
{
    loadSettings();
    m_settings->insert(key, value);
    markSettingsDirty();
}

void QVTAccountsPackage::removeSettingsObjectForKey(const QString &key)
{
    loadSettings();
    m_settings->remove(key);
    markSettingsDirty();
}

// Stores and announces a setting only if its meaning changes. With the key absent, false does
// nothing, while true is stored, posted and answered with true; the same call again then returns
// false.
bool QVTAccountsPackage::setBoolSetting(const char *key, bool value, const char *notification)
{
    const QString k = QString::fromLatin1(key);
    const QVariant stored = settingsObjectForKey(k);
    if (stored.isValid() && stored.toBool() == value)
        return false;
    if (!stored.isValid() && !value)
        return false; // absent reads as NO already
    setSettingsObject(value, k);
    center().postNotificationName(QString::fromLatin1(notification), this);
    return true;
}

bool QVTAccountsPackage::useHiddenAccountsInCalculations()
{
    return settingsObjectForKey(QString::fromLatin1(QVTUseHiddenAccountsInCalculations)).toBool();
}

void QVTAccountsPackage::setUseHiddenAccountsInCalculations(bool use)
{
    setBoolSetting(QVTUseHiddenAccountsInCalculations, use, QVTUseHiddenAccountsInCalculationsDidChangeNotification);
}

bool QVTAccountsPackage::smartAccountUseHiddenAccounts()
{
    return settingsObjectForKey(QString::fromLatin1(QVTSmartAccountsUseHiddenAccounts)).toBool();
}

void QVTAccountsPackage::setSmartAccountUseHiddenAccounts(bool use)
{
    setBoolSetting(QVTSmartAccountsUseHiddenAccounts, use, QVTSmartAccountsUseHiddenAccountsDidChangeNotification);
}

// Sets, changes or, without a value, removes the password. If the document has a folder, store,
// settings and files are rewritten at once instead of at the next save.
bool QVTAccountsPackage::setPassword(const std::optional<QString> &password, Error *error)
{
    std::optional<StoreKey> key;
    QByteArray digest;
    if (password) {
        // Digest and key are both made before anything is changed, so a failure here leaves the
        // document as it was.
        digest = QVTPasswordDigest::make(*password);
        key = StoreKey::generate(*password);
        if (digest.isEmpty() || !key) {
            setError(error, packageError(QVTAccountsPackagePasswordDigestFailed, QStringLiteral("The password cannot be stored")));
            return false;
        }
    }
    loadSettings();
    PersistentStoreCoordinator *coordinator = m_context ? m_context->persistentStoreCoordinator().get() : nullptr;
    const QString digestKey = QString::fromLatin1(kQVTPasswordHashSettingsKey);
    const bool hasFolder = !packageURL().isEmpty();
    // While the files are being opened, the store must still hold their key: if this is
    // interrupted, the ones that are still sealed can be read next time.
    if (!password) {
        // Removing: every file opened first, while the store still keeps
        // their key, then the store itself.
        if (hasFolder) {
            QVTPackageFiles::removeStoreCopies(packageURL());
            if (!QVTPackageFiles::rewriteAll(packageURL(), filesKey(), nullptr, error))
                return false;
        }
        const std::optional<StoreKey> filesKeyBefore = m_filesKey;
        m_filesKey.reset();
        removeSettingsObjectForKey(digestKey);
        if ((hasFolder && !writeSettings(error)) || !keepFilesKeyInStore(error)
            || (coordinator && !coordinator->changeStoreKey(std::nullopt, error))) {
            m_filesKey = filesKeyBefore;
            return false;
        }
        m_storeKey.reset();
        return true;
    }
    // Setting or changing: the store is written anew under the new key (it
    // carries the files' key along); the files keep theirs.
    if (coordinator && !coordinator->changeStoreKey(key, error))
        return false;
    m_storeKey = key;
    if (hasFolder)
        QVTPackageFiles::removeStoreCopies(packageURL());
    setSettingsObject(digest, digestKey);
    if (!m_filesKey) {
        m_filesKey = StoreKey::random();
        if (!m_filesKey) {
            setError(error, packageError(QVTAccountsPackagePasswordDigestFailed, QStringLiteral("The password cannot be stored")));
            return false;
        }
    }
    // The store learns the files' key before the first file is sealed with it. Files left plain by
    // an interruption are sealed by finishProtection at the next reading with the password.
    if (!keepFilesKeyInStore(error))
        return false;
    if (!hasFolder)
        return true; // the first write makes everything in its protected form
    // At once, not at the next save: the settings and files are sealed now.
    if (!writeSettings(error))
        return false;
    return QVTPackageFiles::rewriteAll(packageURL(), nullptr, filesKey(), error);
}

// Replaces the digest in the settings held in memory. If no new digest can be made, the old one
// stays and goes on working.
void QVTAccountsPackage::upgradePasswordDigest(const QString &password)
{
    const QByteArray digest = QVTPasswordDigest::make(password);
    if (!digest.isEmpty())
        setSettingsObject(digest, QString::fromLatin1(kQVTPasswordHashSettingsKey));
}

// Asks the store first, since the settings of an encrypted document cannot be read before its key
// is known. The digest in the settings is the only sign of protection that a plain store has.
bool QVTAccountsPackage::hasPassword()
{
    if (m_storeKey || StoreKey::isEncryptedStore(accountsDataURLPathForPackageAtPath(packageURL())))
        return true;
    return settingsObjectForKey(QString::fromLatin1(kQVTPasswordHashSettingsKey)).isValid();
}

std::optional<QByteArray> QVTAccountsPackage::contentsOfPackageFile(const QString &path) const
{
    return QVTPackageFiles::read(path, filesKey());
}

bool QVTAccountsPackage::writePackageFile(const QString &path, const QByteArray &bytes, Error *error) const
{
    return QVTPackageFiles::write(path, bytes, filesKey(), error);
}

QString QVTAccountsPackage::readablePathForPackageFile(const QString &path) const
{
    // Only a protected document has sealed files: the others' readers take
    // the file itself, with no look at it.
    if (path.isEmpty() || !m_filesKey || !QVTPackageFiles::isSealedFile(path))
        return path;
    std::lock_guard guard(m_lock);
    const QFileInfo info(path);
    // An opened copy is used again as long as the sealed file's modification time is the same and
    // the copy still exists; otherwise the file is opened anew.
    const auto known = m_openedFiles.constFind(path);
    if (known != m_openedFiles.cend() && known->first == info.lastModified() && QFileInfo::exists(known->second))
        return known->second;
    const std::optional<QByteArray> contents = QVTPackageFiles::read(path, filesKey());
    // The result is empty when the file cannot be opened, and not the path of the sealed file,
    // which a reader could not make sense of.
    if (!contents)
        return QString();
    if (!m_openedFilesFolder) {
        // XDG_RUNTIME_DIR is the user's own folder for the length of a session, so it is preferred
        // for opened files. If it is not set or is no folder, the general temporary folder serves.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QString base = QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
        m_openedFilesFolder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/mirvo-opened-XXXXXX")); // 0700
        if (!m_openedFilesFolder->isValid()) {
            m_openedFilesFolder.reset();
            return QString();
        }
    }
    // The same name (readers go by the extension) in a folder of its own.
    const QString folder = m_openedFilesFolder->filePath(QString::number(m_openedFiles.size()));
    QDir().mkpath(folder);
    const QString copy = folder + QLatin1Char('/') + info.fileName();
    QFile file(copy);
    // A short write, as on a full disk, counts as a failure too, so that no cut-off copy is handed
    // out or remembered.
    if (!file.open(QIODevice::WriteOnly) || file.write(*contents) != contents->size())
        return QString();
    file.close();
    m_openedFiles.insert(path, {info.lastModified(), copy});
    return copy;
}

QByteArray QVTAccountsPackage::passwordHash()
{
    const QVariant value = settingsObjectForKey(QString::fromLatin1(kQVTPasswordHashSettingsKey));
    return value.isValid() ? value.toByteArray() : QByteArray();
}

bool QVTAccountsPackage::validPassword(const std::optional<QString> &password)
{
    // Before it is read, an encrypted store answers for itself: the key the
    // password makes must open it, or, when it is damaged past reading,
    // sign the pages left whole (the right password of a damaged store is
    // not a wrong one).
    const QString storePath = accountsDataURLPathForPackageAtPath(packageURL());
    if (!m_storeKey && StoreKey::isEncryptedStore(storePath)) {
        const auto key = password ? StoreKey::derive(*password, StoreKey::saltOfStore(storePath)) : std::nullopt;
        return key
            && (!PersistentStoreCoordinator::metadataForPersistentStore(storePath, nullptr, &*key).isEmpty()
                || key->signsAPageOf(storePath));
    }
    // From here on the store is open or plain. A document without protection accepts any password
    // and also none; a protected one refuses a missing password before any key is derived.
    if (!hasPassword())
        return true;
    if (!password)
        return false;
    // An open encrypted store: the password must make its key.
    if (m_storeKey)
        return password && StoreKey::derive(*password, m_storeKey->salt()) == m_storeKey;
    return QVTPasswordDigest::verify(*password, passwordHash());
}

const Calendar &QVTAccountsPackage::packageCalendar()
{
    if (!m_packageCalendar)
        m_packageCalendar = Calendar::current();
    return *m_packageCalendar;
}

void QVTAccountsPackage::objectDidBeginEditing(const void *editor)
{
    m_editors.append(editor);
}

// An editor that began twice must end twice, because one entry is removed per call.
void QVTAccountsPackage::objectDidEndEditing(const void *editor)
{
    m_editors.removeOne(editor);
}

// --- children ----------------------------------------------------------------

QVTAccountsPackage::StoreLock QVTAccountsPackage::lockStore()
{
    // Takes m_lock and then the coordinator's lock, as addStore and makeChild do; the opposite
    // order could deadlock with them. Both are held until the returned object is destroyed.
    StoreLock held{std::unique_lock(m_lock), {}};
    if (m_context)
        held.store = std::unique_lock(*m_context->persistentStoreCoordinator());
    return held;
}

std::shared_ptr<QVTAccountsPackage> QVTAccountsPackage::makeScratchPadAccountsPackage()
{
    return makeChild(ScratchPad);
}

std::shared_ptr<QVTAccountsPackage> QVTAccountsPackage::makeBackgroundAccountsPackage()
{
    return makeChild(Background);
}

std::shared_ptr<QVTAccountsPackage> QVTAccountsPackage::makeChild(qint32 packageType)
{
    // A child opens its own connection to the store, by its path.
    followFolder(nullptr);
    // The child gets a context of its own on the same coordinator, so its unsaved changes stay
    // apart while the store is shared. m_lock must be recursive: makeFeaturesForPackage below
    // takes it again on the same thread.
    std::lock_guard guard(m_lock);
    if (!m_context)
        return nullptr;
    const std::shared_ptr<PersistentStoreCoordinator> coordinator = m_context->persistentStoreCoordinator();
    std::lock_guard storeGuard(*coordinator);
    auto child = initWithPackageType(packageType);
    child->setManagedObjectContext(std::make_unique<ManagedObjectContext>(coordinator));
    child->m_packageURL = m_packageURL;
    // A child of a child refers to the same main package as its maker, so the references never
    // form a chain.
    child->m_mainPackage = m_mainPackage ? m_mainPackage : shared_from_this();
    makeFeaturesForPackage(child.get());

    const QString didSave = QString::fromLatin1(ManagedObjectContextDidSaveNotification);
    // The two kinds listen in opposite directions. A scratch pad takes in what its maker saves; a
    // background package's saves flow into its maker, which also passes on the news of the save.
    // The captured plain pointers hold because the destructor removes a package's observers.
    if (packageType == ScratchPad) {
        QVTAccountsPackage *pad = child.get();
        center().addObserver(pad, didSave, m_context.get(), [pad](const Notification &n) { pad->observedContextChanged(n); });
    } else {
        center().addObserver(this, didSave, child->m_context.get(), [this](const Notification &n) { observedContextChanged(n); });
        center().addObserver(this, QString::fromLatin1(QVTAccountsPackageDidSave), child.get(),
                             [this](const Notification &n) { observedPackageSaved(n); });
    }
    return child;
}

void QVTAccountsPackage::makeFeaturesForPackage(QVTAccountsPackage *child)
{
    std::lock_guard guard(m_lock);
    for (const auto &feature : std::as_const(m_features))
        feature->makeFeatureForPackage(child);
}

void QVTAccountsPackage::observedContextChanged(const Notification &didSave)
{
    const auto *context = static_cast<const ManagedObjectContext *>(didSave.object);
    // The notification arrives on the thread that saved. Off the main thread, the merge is handed
    // to the main thread, and a weak pointer lets the package end in the meantime without being
    // touched.
    if (!isMainThread()) {
        QVTFAssert(context && m_context && context->persistentStoreCoordinator() == m_context->persistentStoreCoordinator(),
                   QStringLiteral("We should only get notifications for the same persistentStoreCoordinator"));
        // The notification's object lists belong to the saving thread; the
        // merge reads only its ids.
        Notification copy = didSave;
        copy.userInfo.remove(QString::fromLatin1(kInsertedObjectsKey));
        copy.userInfo.remove(QString::fromLatin1(kUpdatedObjectsKey));
        copy.userInfo.remove(QString::fromLatin1(kDeletedObjectsKey));
        std::weak_ptr<QVTAccountsPackage> weak = weak_from_this();
        performOnMainThread(
            [weak, copy] {
                if (auto self = weak.lock())
                    if (self->m_context)
                        self->m_context->mergeChangesFromContextDidSave(copy);
            },
            false);
        return;
    }
    // Merging goes by object ids, which have a common meaning only for contexts on the same
    // coordinator.
    QVTFAssert(context && m_context && context->persistentStoreCoordinator() == m_context->persistentStoreCoordinator(),
               QStringLiteral("We should only get notifications for the same persistentStoreCoordinator"));
    if (m_context)
        m_context->mergeChangesFromContextDidSave(didSave);
}

// A background package has saved, and this package announces it as a save of its own, on the main
// thread. The const_cast is needed because mainAccountsPackage() is not a const method.
void QVTAccountsPackage::observedPackageSaved(const Notification &didSave)
{
    auto *saved = const_cast<QVTAccountsPackage *>(static_cast<const QVTAccountsPackage *>(didSave.object));
    if (!isMainThread()) {
        QVTFAssert(saved && saved->mainAccountsPackage() == mainAccountsPackage(),
                   QStringLiteral("We should only get notifications for the same mainAccountsPackage"));
        std::weak_ptr<QVTAccountsPackage> weak = weak_from_this();
        performOnMainThread(
            [weak] {
                if (auto self = weak.lock())
                    self->notifyAccountsPackageSaved();
            },
            false);
        return;
    }
    QVTFAssert(saved && saved->mainAccountsPackage() == mainAccountsPackage(),
               QStringLiteral("We should only get notifications for the same mainAccountsPackage"));
    notifyAccountsPackageSaved();
}

// --- features ----------------------------------------------------------------

void QVTAccountsPackage::addFeaturePackage(const std::shared_ptr<QVTFeaturePackage> &feature)
{
    if (!feature)
        return;
    std::lock_guard guard(m_lock);
    if (m_features.isEmpty())
        m_features.reserve(1);
    // There is one feature per identifier, and a newcomer takes the place of an earlier one.
    // Features hold a plain pointer to the package, so it is cleared whenever one leaves: here, in
    // removeFeaturePackage and in the destructor.
    const auto old = m_features.value(feature->featureIdentifier());
    if (old && old != feature)
        old->setAccountsPackage(nullptr);
    m_features.insert(feature->featureIdentifier(), feature);
    feature->setAccountsPackage(this);
}

void QVTAccountsPackage::removeFeaturePackage(QVTFeaturePackage *feature)
{
    if (!feature)
        return;
    std::lock_guard guard(m_lock);
    feature->setAccountsPackage(nullptr);
    const auto it = m_features.constFind(feature->featureIdentifier());
    // Another feature may have taken over the identifier since; in that case the entry is not this
    // feature's and stays. Removing it can destroy the feature if the table held the last
    // reference.
    if (it != m_features.constEnd() && it.value().get() == feature)
        m_features.remove(feature->featureIdentifier());
}

std::shared_ptr<QVTFeaturePackage> QVTAccountsPackage::featurePackageWithFeatureIdentifier(const QString &identifier) const
{
    std::lock_guard guard(m_lock);
    return m_features.value(identifier);
}

// The copied shared pointers let callers run the hooks without holding m_lock, and keep each
// feature alive even if a hook removes it from the table.
std::vector<std::shared_ptr<QVTFeaturePackage>> QVTAccountsPackage::allFeaturePackages() const
{
    std::lock_guard guard(m_lock);
    return std::vector<std::shared_ptr<QVTFeaturePackage>>(m_features.cbegin(), m_features.cend());
}

// Defines one accessor per known feature. Each call looks the feature up again and returns a plain
// pointer, which is null if the feature was not added and lasts only while the table or someone
// else holds it.
#define QVT_FEATURE_ACCESSOR(name, identifier)                                   \
    QVTFeaturePackage *QVTAccountsPackage::name() const                          \
    {                                                                            \
        return featurePackageWithFeatureIdentifier(QString::fromLatin1(identifier)).get(); \
    }
QVT_FEATURE_ACCESSOR(mobileSyncFeaturePackage, QVTMobileSyncFeatureIdentifer)
QVT_FEATURE_ACCESSOR(websiteInfoPackage, QVTWebsiteInfoFeatureIdentifer)
QVT_FEATURE_ACCESSOR(securityFeaturePackage, QVTSecurityFeatureIdentifer)
QVT_FEATURE_ACCESSOR(currencyFeaturePackage, QVTCurrencyFeatureIdentifer)
QVT_FEATURE_ACCESSOR(reportsFeaturePackage, QVTReportsFeatureIdentifer)
QVT_FEATURE_ACCESSOR(loanFeaturePackage, QVTLoanFeatureIdentifer)
QVT_FEATURE_ACCESSOR(budgetFeaturePackage, QVTBudgetFeatureIdentifer)
QVT_FEATURE_ACCESSOR(transactionTemplateFeaturePackage, QVTTransactionTemplateFeatureIdentifer)
QVT_FEATURE_ACCESSOR(calculationPackage, kQVTCalculationFeatureIdentifer)
#undef QVT_FEATURE_ACCESSOR

// --- changes, lists, transaction types ---------------------------------------

void QVTAccountsPackage::clearList(CachedList list)
{
    // The list's number picks its name, so this table must follow the order of CachedList. The
    // strings reach the list observers exactly as spelled here.
    static const char *const names[int(CachedList::Count)] = {
        "orderedActiveTopLevelPrimaryAccounts", "orderedActiveTopLevelCategories", "orderedActiveDestinationAccounts",
        "orderedAllDestinationAccounts",        "orderedActiveSourceAccounts",     "orderedAllSourceAccounts",
        "orderedUncategoirzedLineItems",        "orderedActiveSecurities",         "orderedActiveCurrencies"};
    // Unset differs from empty: an unset list is built again when it is next asked for, while an
    // empty one is a valid result.
    m_lists[int(list)].reset();
    if (m_listObservers.isEmpty())
        return;
    const QString name = QString::fromLatin1(names[int(list)]);
    const auto observers = m_listObservers; // a handler may remove itself
    for (const auto &[id, handler] : observers)
        handler(name);
}

int QVTAccountsPackage::addListObserver(ListChangeHandler handler)
{
    // Ids count up and are not given out twice, so removing an observer late cannot hit a newer
    // one.
    const int id = m_nextListObserver++;
    m_listObservers.append({id, std::move(handler)});
    return id;
}

void QVTAccountsPackage::removeListObserver(int observer)
{
    m_listObservers.removeIf([observer](const auto &entry) { return entry.first == observer; });
}

// Every change empties all lists instead of working out which ones it affects; they are rebuilt
// when asked for. The notification is not looked at, which is why readFromURL can pass null.
void QVTAccountsPackage::objectsInContextChanged(const Notification *)
{
    for (int i = 0; i < int(CachedList::Count); ++i)
        clearList(CachedList(i));
    center().postNotificationName(QString::fromLatin1(QVTAccountsPackageDidChange), this);
}

QList<ManagedObject *> QVTAccountsPackage::orderedActiveCurrencies()
{
    auto &list = m_lists[int(CachedList::ActiveCurrencies)];
    if (!list) {
        list = QList<ManagedObject *>();
        for (QVTCurrency *currency : QVTCurrency::orderedCurrenciesForManadedObjectContext(m_context.get()))
            list->append(currency);
    }
    return *list;
}

// Misses are remembered too, as null. Whoever inserts a type must therefore call
// resetTransactionTypeCache afterwards, or the new type is not found under an identifier that was
// asked for before. A null identifier bypasses the cache.
QVTTransactionType *QVTAccountsPackage::transactionTypeForIdentifier(const QString &identifier)
{
    const auto it = m_transactionTypeCache.constFind(identifier);
    if (!identifier.isNull() && it != m_transactionTypeCache.constEnd())
        return it.value();
    ++m_transactionTypeFetches;
    QVTTransactionType *type = QVTTransactionType::transactionTypeForIdentifier(identifier, m_context.get());
    if (!identifier.isNull())
        m_transactionTypeCache.insert(identifier, type);
    return type;
}

QVTTransactionType *QVTAccountsPackage::transactionTypeForLocalizedName(const QString &localizedName)
{
    return QVTTransactionType::transactionTypeForLocaizedName(localizedName, m_context.get());
}

void QVTAccountsPackage::resetTransactionTypeCache()
{
    m_transactionTypeCache.clear();
}

QList<QVTTransactionType *> QVTAccountsPackage::orderedCashTransactionTypes()
{
    return QVTTransactionType::transactionTypesMatchingPredicate(Predicate::parse(QStringLiteral("securityRelated <= 1")),
                                                                 m_context.get());
}

// Fills in the default types: existing ones found by name are updated, missing ones are inserted.
// Running it on a document that has them already therefore adds no second set.
bool QVTAccountsPackage::setupDefaultTransactionTypes(Error *error)
{
    Error readError;
    const QVariantList types = qvtDefaultTransactionTypeDictionaries(&readError);
    if (types.isEmpty()) {
        setError(error, readError);
        return false;
    }
    for (const QVariant &entry : types) {
        const QVariantMap dictionary = entry.toMap();
        QVTTransactionType *type = transactionTypeForIdentifier(dictionary.value(QStringLiteral("name")).toString());
        if (!type)
            type = dynamic_cast<QVTTransactionType *>(m_context->insertNewObject(QStringLiteral("TransactionType")));
        if (type)
            type->setValuesFromDefaultTransactionTypeDictionary(dictionary);
    }
    // The lookups above have stored null for each type that was then inserted.
    resetTransactionTypeCache();
    return true;
}

// --- cached lists ------------------------------------------------------------

template <typename T, typename Build>
QList<T *> QVTAccountsPackage::cachedList(CachedList which, Build build)
{
    // Calls build only if the list is unset. All lists share one array of ManagedObject pointers,
    // so the type is restored by a static_cast on the way out; this holds only while a given
    // CachedList value is always used with the same T.
    auto &list = m_lists[int(which)];
    if (!list) {
        list = QList<ManagedObject *>();
        for (T *object : build())
            list->append(object);
    }
    QList<T *> typed;
    typed.reserve(list->size());
    for (ManagedObject *object : std::as_const(*list))
        typed.append(static_cast<T *>(object));
    return typed;
}

QList<QVTPrimaryAccount *> QVTAccountsPackage::orderedActiveTopLevelPrimaryAccounts()
{
    return cachedList<QVTPrimaryAccount>(CachedList::ActiveTopLevelPrimaryAccounts, [this] {
        // The null parent asks for the top level, and true leaves out accounts that are not
        // active.
        return QVTPrimaryAccount::orderedPrimaryAccountsWithParent(nullptr, true, m_context.get());
    });
}

QList<QVTCategory *> QVTAccountsPackage::orderedActiveTopLevelCategories()
{
    return cachedList<QVTCategory>(CachedList::ActiveTopLevelCategories,
                                   [this] { return QVTCategory::categoriesForManagedObjectContext(m_context.get()); });
}

// Goes depth first and puts each category directly before its own children, so the list reads like
// an outline: Food, Groceries, Restaurants, then Travel.
void QVTAccountsPackage::addChildrenForCategory(QVTCategory *category, QList<QVTAccount *> &array) const
{
    for (QVTCategory *child : category->childCategories()) {
        array.append(child);
        addChildrenForCategory(child, array);
    }
}

// Puts the categories first and the source accounts after them. The categories are the same for
// both callers; only the given source accounts differ.
QList<QVTAccount *> QVTAccountsPackage::destinationAccountsWithSources(const QList<QVTPrimaryAccount *> &sources)
{
    QList<QVTAccount *> accounts;
    for (QVTCategory *category : orderedActiveTopLevelCategories()) {
        accounts.append(category);
        addChildrenForCategory(category, accounts);
    }
    for (QVTPrimaryAccount *account : sources)
        accounts.append(account);
    return accounts;
}

QList<QVTAccount *> QVTAccountsPackage::orderedActiveDestinationAccounts()
{
    // Building this list also fills the cached source accounts and top-level categories that it is
    // put together from.
    return cachedList<QVTAccount>(CachedList::ActiveDestinationAccounts, [this] {
        return destinationAccountsWithSources(orderedActiveSourceAccounts());
    });
}

QList<QVTAccount *> QVTAccountsPackage::orderedAllDestinationAccounts()
{
    return cachedList<QVTAccount>(CachedList::AllDestinationAccounts, [this] {
        return destinationAccountsWithSources(orderedAllSourceAccounts());
    });
}

QList<QVTPrimaryAccount *> QVTAccountsPackage::orderedActiveSourceAccounts()
{
    return cachedList<QVTPrimaryAccount>(CachedList::ActiveSourceAccounts, [this] {
        return QVTPrimaryAccount::orderedSourceAccountsLimitToActive(true, m_context.get());
    });
}

QList<QVTPrimaryAccount *> QVTAccountsPackage::orderedAllSourceAccounts()
{
    return cachedList<QVTPrimaryAccount>(CachedList::AllSourceAccounts, [this] {
        return QVTPrimaryAccount::orderedSourceAccountsLimitToActive(false, m_context.get());
    });
}

QList<QVTLineItem *> QVTAccountsPackage::orderedUncategoirzedLineItems()
{
    return cachedList<QVTLineItem>(CachedList::UncategorizedLineItems,
                                   [this] { return QVTLineItem::orderedUncategoirzedLineItemsForManadedObjectContext(m_context.get()); });
}

QList<QVTSecurity *> QVTAccountsPackage::orderedActiveSecurities()
{
    return cachedList<QVTSecurity>(CachedList::ActiveSecurities,
                                   [this] { return QVTSecurity::orderedSecuritiesForManadedObjectContext(m_context.get()); });
}

// The smart and group account lists have no place in CachedList: each call fetches them again, and
// no list observer is told about them.
QList<QVTSmartAccount *> QVTAccountsPackage::orderedActiveSmartAccounts()
{
    return QVTSmartAccount::orderedSmartAccountsLimitToActive(true, m_context.get());
}

QList<QVTGroupAccount *> QVTAccountsPackage::orderedActiveGroupAccounts()
{
    return QVTGroupAccount::orderedGroupAccountsLimitToActive(true, m_context.get());
}

QList<QVTGroupAccount *> QVTAccountsPackage::orderedAllGroupAccounts()
{
    return QVTGroupAccount::orderedGroupAccountsLimitToActive(false, m_context.get());
}

// --- lookups -----------------------------------------------------------------

QVTPrimaryAccount *QVTAccountsPackage::primaryAccountForId(const QString &uniqueID)
{
    // The cast gives null for an unknown id as well as for an object of another class, so callers
    // have one case to check. The other lookups by id work the same way.
    return dynamic_cast<QVTPrimaryAccount *>(
        qvtManagedObjectWithID(m_context.get(), uniqueID, QStringLiteral("PrimaryAccount")));
}

QVTCategory *QVTAccountsPackage::categoryForId(const QString &uniqueID)
{
    return dynamic_cast<QVTCategory *>(qvtManagedObjectWithID(m_context.get(), uniqueID, QStringLiteral("Category")));
}

QVTTransaction *QVTAccountsPackage::transactionForId(const QString &uniqueID)
{
    return dynamic_cast<QVTTransaction *>(qvtManagedObjectWithID(m_context.get(), uniqueID, QStringLiteral("Transaction")));
}

QVTCurrency *QVTAccountsPackage::currencyForId(const QString &uniqueID)
{
    return dynamic_cast<QVTCurrency *>(qvtManagedObjectWithID(m_context.get(), uniqueID, QStringLiteral("Currency")));
}

QVTSecurity *QVTAccountsPackage::securityForId(const QString &uniqueID)
{
    return dynamic_cast<QVTSecurity *>(qvtManagedObjectWithID(m_context.get(), uniqueID, QStringLiteral("Security")));
}

QVTPrimaryAccount *QVTAccountsPackage::primaryAccountForName(const QString &name)
{
    return QVTPrimaryAccount::primaryAccountForName(name, m_context.get());
}

QVTCategory *QVTAccountsPackage::categoryForFullName(const QString &fullName)
{
    return QVTCategory::categoryForFullName(fullName, m_context.get());
}

QVTCategory *QVTAccountsPackage::categoryForName(const QString &name, QVTCategory *parent)
{
    return QVTCategory::categoryForName(name, parent, m_context.get());
}

QVTCurrency *QVTAccountsPackage::currencyForCurrencyCode(const QString &code)
{
    return QVTCurrency::currencyForCurrencyCode(code, m_context.get(), nullptr);
}

QVTSecurity *QVTAccountsPackage::securityWithSymbol(const QString &symbol)
{
    return QVTSecurity::securityWithSymbol(symbol, m_context.get());
}

QVTSecurity *QVTAccountsPackage::securityWithName(const QString &name)
{
    return QVTSecurity::securityWithName(name, m_context.get());
}

// Finds the account for typed text, ignoring outer spaces, case, accents and character width. The
// full display name works for every account in the list; a bare name works for primary accounts
// only, as a category's name is unique just within its parent. The first match wins, and
// categories come before accounts.
QVTAccount *QVTAccountsPackage::accountForFullyQualifiedDisplayName(const QString &text)
{
    const QString typed = text.trimmed();
    const FoldOptions options = FoldOption::CaseInsensitive | FoldOption::DiacriticInsensitive | FoldOption::WidthInsensitive;
    for (QVTAccount *account : orderedActiveDestinationAccounts()) {
        if (stringsEqual(account->fullyQualifiedDisplayName(), typed, options))
            return account;
        if (dynamic_cast<QVTPrimaryAccount *>(account) && stringsEqual(account->name(), typed, options))
            return account;
    }
    return nullptr;
}

// --- currencies --------------------------------------------------------------

namespace {

// ICU's name or symbol of the currency in the locale; empty when it has none.
QString icuCurrencyName(const QString &code, const Locale &locale, UCurrNameStyle style)
{
    if (code.size() != 3)
        return QString();
    // ICU expects a null-terminated code, which c_str() provides; the variable keeps the buffer
    // alive during the call.
    const std::u16string iso = code.toStdU16String();
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoice = false;
    int32_t length = 0;
    const UChar *name = ucurr_getName(reinterpret_cast<const UChar *>(iso.c_str()), locale.icuName().c_str(), style,
                                      &isChoice, &length, &status);
    if (U_FAILURE(status) || !name)
        return QString();
    // ICU keeps ownership of the text it returns, so the characters are copied into the QString
    // here.
    return QString(reinterpret_cast<const QChar *>(name), length);
}

} // namespace

// Looks for the currency of the current locale and, if asked to, inserts it when it is missing. If
// its name is taken by another currency, a number is added: "Euro", then "Euro 1", then "Euro 2".
// Null means not found, no locale currency, or an insert that failed for another reason.
QVTCurrency *QVTAccountsPackage::defaultCurrencyCreate(bool create)
{
    const Locale locale = Locale::current();
    const QString code = locale.currencyCode();
    if (QVTCurrency *existing = currencyForCurrencyCode(code))
        return existing;
    if (!create || code.isEmpty())
        return nullptr;
    const QString displayName = icuCurrencyName(code, locale, UCURR_LONG_NAME);
    const QString symbol = icuCurrencyName(code, locale, UCURR_SYMBOL_NAME);
    Error error;
    QVTCurrency *currency = insertNewCurrency(code, displayName, symbol, &error);
    // Only a taken name is worth another try; anything else would fail again.
    for (int n = 1; !currency && error.domain() == QLatin1String(kQVTInternalErrorDomain)
                    && error.code() == QVTInternalErrorCurrencyNameUsed;
         ++n) {
        // The loop condition reads this error, so what the last try left in it must be cleared
        // first.
        error = Error();
        currency = insertNewCurrency(code, QStringLiteral("%1 %2").arg(displayName).arg(n), symbol, &error);
    }
    return currency;
}

// --- inserts -----------------------------------------------------------------

QVTPrimaryAccount *QVTAccountsPackage::insertNewPrimaryAccount(const QString &name, qint32 type, QVTCurrency *currency,
                                                               Error *error)
{
    // This and the other inserts hand on the package's own context: the new object belongs to this
    // package and reaches the store with its next save().
    return QVTPrimaryAccount::insertNewPrimaryAccount(name, type, currency, m_context.get(), error);
}

QVTCategory *QVTAccountsPackage::insertNewCategoryWithFullName(const QString &fullName, bool debit, bool intermediate,
                                                               Error *error)
{
    return QVTCategory::insertNewCategoryWithFullName(fullName, debit, intermediate, m_context.get(), error);
}

QVTCategory *QVTAccountsPackage::insertNewCategory(const QString &name, QVTCategory *parent, Error *error)
{
    return QVTCategory::insertNewCategory(name, parent, m_context.get(), error);
}

QVTGroupAccount *QVTAccountsPackage::insertNewGroupAccount(const QString &name, Error *error)
{
    return QVTGroupAccount::insertNewGroupAccount(name, m_context.get(), error);
}

QVTSmartAccount *QVTAccountsPackage::insertNewSmartAccount(const QString &name, const Predicate &lineItemPredicate,
                                                           Error *error)
{
    return QVTSmartAccount::insertNewSmartAccount(name, lineItemPredicate, m_context.get(), error);
}

QVTCurrency *QVTAccountsPackage::insertNewCurrency(const QString &code, const QString &name, const QString &symbol,
                                                   Error *error)
{
    return QVTCurrency::insertNewCurrency(code, name, symbol, m_context.get(), error);
}

QVTSecurity *QVTAccountsPackage::insertNewSecurity(const QString &name, const QString &symbol, QVTCurrency *currency,
                                                   Error *error)
{
    return QVTSecurity::insertNewSecurity(name, symbol, currency, m_context.get(), error);
}

// --- deletes -----------------------------------------------------------------

// The account's line items become uncategorised as they are: no balancing
// runs and no amount changes, so the other accounts' balances stand.
void QVTAccountsPackage::detachLineItems(QVTAccount *account)
{
    // The loop works on a vector of its own, because each setToOne takes an item out of the
    // relationship being read.
    const std::vector<ManagedObject *> items = account->toMany(QStringLiteral("lineItems"));
    for (ManagedObject *item : items)
        item->setToOne(QStringLiteral("account"), nullptr);
}

// The features are told while the account and its line items are still complete. Only then are the
// lines detached and the account deleted. Like the other deletes, this changes the context, and
// the store follows with save().
bool QVTAccountsPackage::deletePrimaryAccount(QVTPrimaryAccount *account, Error *)
{
    if (!account || !m_context)
        return false;
    for (const auto &feature : allFeaturePackages())
        feature->willDeletePrimaryAccount(account);
    detachLineItems(account);
    // The group is noted before the deletion, since the account cannot be asked for it afterwards,
    // and its total is worked out again once the account is gone.
    QVTGroupAccount *group = account->parentGroup();
    m_context->deleteObject(account);
    if (group)
        group->refreshGroupTotalBalance();
    return true;
}

bool QVTAccountsPackage::deleteCategory(QVTCategory *category, bool deleteChildren, Error *)
{
    if (!category || !m_context)
        return false;
    for (const auto &feature : allFeaturePackages())
        feature->willDeleteCategory(category);
    // A list of its own is needed, because the loop below removes children from the category.
    QList<QVTCategory *> children = category->childCategories();
    std::reverse(children.begin(), children.end());
    for (QVTCategory *child : std::as_const(children)) {
        // The call goes down the whole branch, and each category in it runs the feature hooks and
        // detaches its own line items. Without deleteChildren, the direct children move to the top
        // level, not to the category's parent.
        if (deleteChildren)
            deleteCategory(child, !child->childCategories().isEmpty(), nullptr);
        else
            child->setParentCategory(nullptr);
    }
    detachLineItems(category);
    m_context->deleteObject(category);
    // Names are made free at the top level once the category is gone, so a
    // child named like its parent keeps its name.
    if (!deleteChildren) {
        for (QVTCategory *child : std::as_const(children)) {
            const QString name = child->validNameForBaseName(child->name());
            if (!name.isEmpty() && name != child->name())
                child->setName(name);
        }
    }
    return true;
}

bool QVTAccountsPackage::deleteGroupAccount(QVTGroupAccount *group, bool deleteChildren, Error *)
{
    if (!group || !m_context)
        return false;
    for (const auto &feature : allFeaturePackages())
        feature->willDeleteGroupAccount(group);
    QList<QVTPrimaryAccount *> members = group->orderedChildAccounts();
    std::reverse(members.begin(), members.end());
    if (deleteChildren) {
        for (QVTPrimaryAccount *member : std::as_const(members)) {
            // Group and smart accounts are primary accounts too, so they are tested for first.
            // Each kind has its own delete method with its own feature hook.
            if (auto *nested = dynamic_cast<QVTGroupAccount *>(member))
                deleteGroupAccount(nested, true, nullptr);
            else if (auto *smart = dynamic_cast<QVTSmartAccount *>(member))
                deleteSmartAccount(smart, nullptr);
            else
                deletePrimaryAccount(member, nullptr);
        }
    } else {
        // The members move up into the group's parent, each to the index the group has. They go in
        // last first, so that A and B, placed as B and then A, keep the order A, B.
        const quint64 index = group->index();
        QVTGroupAccount *parent = group->parentGroup();
        for (QVTPrimaryAccount *member : std::as_const(members))
            member->moveToGroupAccount(parent, index);
    }
    QVTGroupAccount *parent = group->parentGroup();
    m_context->deleteObject(group);
    if (parent)
        parent->refreshGroupTotalBalance();
    return true;
}

bool QVTAccountsPackage::deleteSmartAccount(QVTSmartAccount *account, Error *)
{
    if (!account || !m_context)
        return false;
    for (const auto &feature : allFeaturePackages())
        feature->willDeleteSmartAccount(account);
    // A smart account selects line items by a predicate and none are booked to it, so there is
    // nothing to detach.
    m_context->deleteObject(account);
    return true;
}

bool QVTAccountsPackage::deleteSecurity(QVTSecurity *security, Error *error)
{
    if (!security || !m_context)
        return false;
    // Line items would keep shares of nothing.
    if (!security->canDeleteSecurity(error))
        return false;
    // As in deleteCurrency, the features hear of the deletion only after the check has allowed it.
    for (const auto &feature : allFeaturePackages())
        feature->willDeleteSecurity(security);
    m_context->deleteObject(security);
    return true;
}

bool QVTAccountsPackage::deleteCurrency(QVTCurrency *currency, Error *error)
{
    if (!currency || !m_context)
        return false;
    // The hooks hear only of a deletion that happens: a sync tracker
    // recorded for a refused one would delete the currency on every device.
    if (!currency->validateForDelete(error))
        return false;
    for (const auto &feature : allFeaturePackages())
        feature->willDeleteCurrency(currency);
    m_context->deleteObject(currency);
    return true;
}
