/*
 * Binds one accounts package on disk to its windows and takes it through opening, autosaving,
 * following its folder, closing and menu commands. Opening reads the store, perhaps after a
 * password, and then runs repairs, sync and schedules. Changes in the managed object context raise
 * the change count and arm an autosave. A close passes through window commits, the save question
 * and an optional sync before the requester is answered, and close() does the final save. The
 * flags m_opening, m_closeAfterSyncing and m_closed decide which of these steps still act, so the
 * order in which they are set matters.
 */
#include "AccountsDocument.h"

#include "primary/QVTAccountsPackageFixupDatabase.h" // document migration: the numbered repairs

#include "QVTAccountsViewControllerBase.h"
#include "QVTCalculatorLauncher.h"
#include "QVTDocumentFeatures.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTProgressDisplay.h"
#include "QVTMainWindowSettings.h"
#include "QVTOnlineServiceSettings.h"
#include "QVTOpenFailure.h"
#include "QVTUserInteraction.h"
#include "QVTWindowController.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsModel.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTUndoStepName.h"
#include "notifications/NotificationCenter.h"
#include "runloop/DelayedPerform.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/StoreFiles.h"
#include "store/UndoManager.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"
#include "QVTLoanDetails.h"
#include "QVTLoanFeaturePackage.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>

using namespace mirvo;
using namespace std::chrono_literals;

namespace {

// The pointers are not owned: the constructor adds a document and the destructor removes it, so
// the list holds only documents that still exist. Being a function static, the list is built at
// first use, whatever the order of static initialisation.
QList<AccountsDocument *> &openDocuments()
{
    static QList<AccountsDocument *> documents;
    return documents;
}

// Keys for the delayed calls made through performAfterDelay(). The autosave is cancelled by its
// own key, while the destructor and close() cancel by document alone and so drop whatever is still
// waiting.
const QString kAutosaveSelector = QStringLiteral("qvtfAutosaveDocument");
const QString kPasswordSelector = QStringLiteral("runPasswordDialog");
const QString kSyncSelector = QStringLiteral("syncDevices:");
const QString kScheduleSelector = QStringLiteral("checkScheduledTransactions:");
const QString kBackupSelector = QStringLiteral("checkForBackupOnClose");
const QString kReadOnlySelector = QStringLiteral("tellReadOnly");
const QString kLostFolderSelector = QStringLiteral("tellLostFolder");

// Where documents whose folder went away while open go on until saved elsewhere.
QString privateFoldersPlace()
{
    // writableLocation() returns an empty string when the platform offers no such place; the
    // temporary folder serves then.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir(data.isEmpty() ? QDir::tempPath() : data).filePath(QStringLiteral("Unsaved Documents"));
}

// Read from the defaults at each call, so a changed setting counts from the next open or close on.
bool autoSync() { return UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("autoSync")); }

// The stand-in device sync ends on the next pass of the event loop, as the
// real one ends in a later callback.
constexpr auto kStandInSyncDuration = 0ms;

} // namespace

// No package is made here. sharedAccountsPackage() builds it at the first need, so a new document
// is cheap and has no context yet.
AccountsDocument::AccountsDocument(QObject *parent) : QObject(parent)
{
    QVTMainWindowSettings::registerArchiveClass();
    openDocuments().append(this);
}

// The order matters: first nothing may find or call the document any more, then the windows go,
// and last the package they point at.
AccountsDocument::~AccountsDocument()
{
    // Out of the list first, so that a lookup by context during the rest of the teardown cannot
    // return a document that is half gone.
    openDocuments().removeAll(this);
    // Several delayed calls, the autosave among them, capture a bare this and must not run once
    // the members are gone.
    cancelPreviousPerformRequests(this);
    // The observer's function reads m_package, so it is let go before the package is taken apart.
    m_contextObserver = {};
    delete m_passwordSheet.data();
    // Window controllers first: their windows still point at the package.
    const QList<QVTWindowController *> controllers = m_windowControllers;
    // Cleared before the deletion, so that a call back into the document finds an empty list and
    // not controllers already deleted. Left to QObject, these children would be deleted only after
    // the document's own members were destroyed.
    m_windowControllers.clear();
    qDeleteAll(controllers);
    if (m_package) {
        if (QVTFeaturePackage *calculations = m_package->calculationPackage())
            m_package->removeFeaturePackage(calculations);
        // The package is shared with the main window controller and may outlive the document, so
        // it must not keep a delegate pointer to it.
        m_package->setDelegate(nullptr);
    }
    // What was not saved elsewhere was the person's choice at the close.
    if (!m_privateFolder.isEmpty()) {
        // The document's hold on the package ends before its folder is deleted, since the open
        // store lies in that folder.
        m_package.reset();
        QDir(m_privateFolder).removeRecursively();
    }
}

// Finds the document a context belongs to by a linear search, and returns null when none matches.
// It looks at m_package directly, because accountsPackage() would create a package for each
// document that has none.
AccountsDocument *AccountsDocument::documentWithManagedObjectContext(const ManagedObjectContext *context)
{
    for (AccountsDocument *document : std::as_const(openDocuments())) {
        if (document->m_package && document->m_package->managedObjectContext() == context)
            return document;
    }
    return nullptr;
}

// The returned pointer stays owned by the document. The first call creates the package, so code
// that only wants to know whether there is data asks isLoaded() instead.
QVTAccountsPackage *AccountsDocument::accountsPackage()
{
    return sharedAccountsPackage().get();
}

// Builds the package at the first call and returns the same one afterwards. Context changes are
// observed last, so notifications sent while the feature packages are added do not reach the
// change count.
std::shared_ptr<QVTAccountsPackage> AccountsDocument::sharedAccountsPackage()
{
    if (!m_package) {
        m_package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        m_package->setDelegate(this);
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            m_package->addFeaturePackage(feature);
        observeContext();
    }
    return m_package;
}

ManagedObjectContext *AccountsDocument::managedObjectContext()
{
    return accountsPackage()->managedObjectContext();
}

// A package can exist without a store, as it does while the password is awaited, so all three
// levels are tested. Unlike accountsPackage(), this creates nothing.
bool AccountsDocument::isLoaded() const
{
    return m_package && m_package->managedObjectContext()
        && m_package->managedObjectContext()->persistentStoreCoordinator()->hasStore();
}

void AccountsDocument::observeContext()
{
    // Every change the context processes counts as one change of the
    // document, and re-arms the autosave.
    m_contextObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ManagedObjectContextObjectsDidChangeNotification), m_package->managedObjectContext(),
        this, [this](const Notification &) {
            // While m_opening is set, what reading and repairs do is not the person's change. A
            // notification that leaves the context with nothing unsaved is not counted either.
            if (!m_opening && m_package->managedObjectContext()->hasChanges())
                updateChangeCount(ChangeDone);
        });
}

// The one way to a new path that also tells the package, the window titles, the folder watch and
// the listeners. The move to a private folder passes it by on purpose and sets m_fileURL itself.
void AccountsDocument::setFileURL(const QString &path)
{
    // Brought to one absolute, clean form, so that the comparisons below can be made on plain
    // strings: "/home/a/../b.mirvo" becomes "/home/b.mirvo". An empty path stays empty.
    const QString clean = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // When the package itself reported the move it already has this path, and it is not told
    // again.
    if (!clean.isEmpty() && accountsPackage()->packageURL() != clean)
        accountsPackage()->setPackageURL(clean);
    const QString from = std::exchange(m_fileURL, clean);
    updateFileModificationDate();
    if (from != clean) {
        watchFolder();
        for (QVTWindowController *controller : std::as_const(m_windowControllers))
            controller->synchronizeWindowTitleWithDocumentName();
        emit fileURLChanged();
        // Only a change from one real path to another is a move. The first path of a document, or
        // the loss of its path, is announced by fileURLChanged() alone.
        if (!from.isEmpty() && !clean.isEmpty())
            emit fileMoved(from, clean);
    }
}

// While the document lives in its private folder the name still comes from the lost path. Only the
// last suffix is dropped, so "a.b.mirvo" is shown as "a.b".
QString AccountsDocument::displayName() const
{
    if (hasLostItsPlace())
        return QFileInfo(m_lostPath).completeBaseName();
    if (m_fileURL.isEmpty())
        return qvtLocalizedString(QStringLiteral("Untitled"));
    return QFileInfo(m_fileURL).completeBaseName();
}

void AccountsDocument::watchFolder()
{
    // The old watcher goes in any case, so a document without a path, without a place or without a
    // folder on disk ends up unwatched.
    m_folderWatch.reset();
    if (m_fileURL.isEmpty() || hasLostItsPlace() || !QFileInfo(m_fileURL).isDir())
        return;
    // Renamed, moved, deleted or made unwritable while open: each reaches
    // the folder or the one it is in (a rename is told only there), and the
    // package looks where its store is now.
    m_folderWatch = std::make_unique<QFileSystemWatcher>(QStringList{m_fileURL, QFileInfo(m_fileURL).absolutePath()});
    connect(m_folderWatch.get(), &QFileSystemWatcher::directoryChanged, this, [this] {
        // Put off to the next pass of the event loop: following the folder can lead through
        // accountsPackageDidMove() and setFileURL() back to watchFolder(), which destroys the
        // watcher whose signal is being handled here.
        QTimer::singleShot(0, this, [this] { noticeTheFolder(); });
    });
}

// The state is tested again because the call comes a pass later than the signal, and the document
// may have closed or lost its place in between.
void AccountsDocument::noticeTheFolder()
{
    if (m_closed || !isLoaded() || hasLostItsPlace())
        return;
    m_package->followFolder(nullptr);
}

// The package has already found its new folder when it reports here; setFileURL() brings the
// document, its titles and its watch after it.
void AccountsDocument::accountsPackageDidMove(QVTAccountsPackage *package)
{
    setFileURL(package->packageURL());
}

// Moves the open document into a private folder so that work can go on, and returns true only when
// the package has taken that folder. On false nothing in the document has changed. A second loss
// is refused, since m_lostPath must keep naming the place the person knows.
bool AccountsDocument::accountsPackageLostItsFolder(QVTAccountsPackage *package, const Error &loss)
{
    if (m_closed || hasLostItsPlace() || m_fileURL.isEmpty())
        return false;
    const QString place = privateFoldersPlace();
    QDir().mkpath(place);
    // Qt replaces the six X with a unique name, so two lost documents called "Home.mirvo" do not
    // meet. The object deletes its folder when it goes out of scope, which tidies up after the
    // early returns below.
    QTemporaryDir folder(QDir(place).filePath(QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        return false;
    // The file name is kept, and only the folder around it is new.
    const QString privatePackage = QDir(folder.path()).filePath(QFileInfo(m_fileURL).fileName());
    Error error;
    if (!package->continueInFolder(privatePackage, &error)) {
        qCWarning(qvtfLogCategory) << "the document cannot go on in a folder of its own:" << error.localizedDescription();
        return false;
    }
    // From here on the folder must outlive this function. Its removal passes to writeAndGoOnAt(),
    // after a save elsewhere, or to the destructor.
    folder.setAutoRemove(false);
    m_privateFolder = folder.path();
    m_lostPath = m_fileURL;
    // What the failing save held, or nothing yet when the folder went first.
    m_changedSinceLoss = isDocumentEdited();
    // Set directly and not through setFileURL(), so no listener hears of a move into the private
    // folder.
    m_fileURL = privatePackage;
    m_folderWatch.reset();
    updateFileModificationDate();
    qCInfo(qvtfLogCategory) << "the document goes on in" << privatePackage << "until it is saved elsewhere";
    Error told = loss;
    told.setUserInfoValue(QString::fromLatin1(kLocalizedRecoverySuggestionErrorKey),
                          qvtLocalizedString(QStringLiteral("Your changes stay in the window. Choose Save to save the "
                                                            "document in another place.")));
    // Once, after the save that met it has returned.
    QPointer<AccountsDocument> self(this);
    performAfterDelay(this, kLostFolderSelector, {}, 0ms, [self, told] {
        if (self && !self->m_closed)
            QVTUserInteraction::current().presentSaveFailure(told, self->windowForSheet());
    });
    return true;
}

QString AccountsDocument::pathForImagesDirectoryInPackage() const
{
    return m_fileURL.isEmpty() ? QString() : QDir(m_fileURL).filePath(QStringLiteral("images"));
}

// A document without a path has no folder to keep sync data in; the assertion handler is told and
// the caller gets an empty string.
QString AccountsDocument::syncedDevicesRootDirectoryPath()
{
    if (m_fileURL.isEmpty()) {
        QVTFAssertionHandler::customHandler()->handleFailureInMethod(
            QStringLiteral("syncedDevicesRootDirectoryPath"), this, QStringLiteral(__FILE__), __LINE__,
            QStringLiteral("We can only work with file URLs right now"));
        return {};
    }
    return accountsPackage()->packageURLForFileName(QString(), QStringLiteral("syncinfo"), true);
}

void AccountsDocument::updateFileModificationDate()
{
    const QString store = QVTAccountsPackage::accountsDataURLPathForPackageAtPath(m_fileURL);
    // The date is that of the store file, not of the package folder, and symbolic links are
    // resolved first. If the store does not exist, canonicalFilePath() is empty and the date
    // becomes invalid.
    m_fileModificationDate = store.isEmpty() ? QDateTime() : QFileInfo(QFileInfo(store).canonicalFilePath()).lastModified();
}

// --- reading and writing -------------------------------------------------------

bool AccountsDocument::readFromURL(const QString &path, Error *error)
{
    return readFromURL(path, std::nullopt, error);
}

// Returns true in two cases: the store was read, or it only lacks its password. In the second case
// the document opens without data, and passwordWindowControllerDidEnd() does the reading later. On
// any other failure the path is left as it was.
bool AccountsDocument::readFromURL(const QString &path, const std::optional<QString> &password, Error *error)
{
    Error readError;
    // Stays set until finishOpening(), or until the failure branch below, so that nothing done in
    // between marks the document as changed.
    m_opening = true;
    const bool read = accountsPackage()->readFromURL(path, password, &readError);
    // Code 4 in the account model's domain is the one failure that counts as a missing password.
    // passwordWindowControllerDidEnd() tests for the same pair, so the two places must stay in
    // step.
    const bool needsPassword = !read && readError.domain() == QString::fromLatin1(QVTAccountModelErrorsDomain)
        && readError.code() == 4;
    if (!read && !needsPassword) {
        m_opening = false;
        setError(error, readError);
        return false;
    }
    // The path is set before the open-time steps, because the read-only notice and the schedule
    // check both use m_fileURL.
    setFileURL(path);
    if (needsPassword) {
        // The window opens without data and the sheet asks; the steps that
        // need the store wait for the password.
        performAfterDelay(this, kPasswordSelector, {}, 0ms, [this] { runPasswordDialog(); });
        finishOpening();
    } else {
        runOpenTimeSteps(false);
    }
    return true;
}

// Runs what needs a store, on two routes. On a plain open it calls finishOpening() itself and puts
// the sync off until readFromURL() has returned. After a password the window is already up, so the
// sync starts at once and the caller runs finishOpening().
void AccountsDocument::runOpenTimeSteps(bool afterPassword)
{
    // Said as it opens: that it is read only, and why; a journal set aside.
    if (isLoaded()
        && (isReadOnly() || !m_package->managedObjectContext()->persistentStoreCoordinator()->unappliedJournalPath().isEmpty()))
        performAfterDelay(this, kReadOnlySelector, {}, 0ms, [this] { tellReadOnly(); });
    // Comes before finishOpening() on both routes, so the repairs leave neither an undo step nor a
    // raised change count.
    runDatabaseFixupIfNeeded();
    if (!afterPassword) {
        finishOpening();
        startSyncService();
        if (autoSync() && !m_migrating)
            performAfterDelay(this, kSyncSelector, {}, 0ms, [this] { syncDevices(); });
    } else {
        startSyncService();
        if (autoSync() && !m_migrating)
            syncDevices();
    }
    // Schedules posted into a document that cannot keep them would only
    // ask to be saved at its close; they are posted at an open that can.
    if (!m_migrating && !isReadOnly())
        performAfterDelay(this, kScheduleSelector, {}, 500ms, [this] { checkScheduledTransactions(); });
}

bool AccountsDocument::isReadOnly() const
{
    return readOnlyCause() != QVTReadOnlyCause::None;
}

// Without a store there is no cause to report, so a document waiting for its password does not
// count as read only.
QVTReadOnlyCause AccountsDocument::readOnlyCause() const
{
    return isLoaded() ? m_package->readOnlyCause() : QVTReadOnlyCause::None;
}

void AccountsDocument::tellReadOnly()
{
    // This runs as a delayed call, and the document may have been closed since it was queued.
    if (m_closed || !isLoaded())
        return;
    const PersistentStoreCoordinator &coordinator = *m_package->managedObjectContext()->persistentStoreCoordinator();
    const QString readOnly = QVTOpenNotice::readOnly(m_fileURL, readOnlyCause());
    const QString journal = QVTOpenNotice::journalSetAside(m_fileURL, coordinator);
    if (readOnly.isEmpty() && journal.isEmpty())
        return;
    // One box: what the person can do with it first, then what was found.
    QVTUserInteraction::current().showInformation(readOnly.isEmpty() ? journal : readOnly,
                                                  readOnly.isEmpty() ? QString() : journal, windowForSheet());
}

// Decides for the package whether a change to a read-only document may be written. True means that
// a copy was made and the document now lives there, because saveACopy() moves it to the new path.
// In all other cases the error says that the change was taken back.
bool AccountsDocument::accountsPackageMayWriteChange(QVTAccountsPackage *, Error *error)
{
    // One question at a time: a save while it is up (the autosave) has its answer.
    if (m_askingToWrite || m_closed || !isLoaded()) {
        setError(error, qvtMakeErrorChangeTakenBack());
        return false;
    }
    // Stays set over both questions, since the event loop can run an autosave while they are up.
    // It is lowered again before either return.
    m_askingToWrite = true;
    const Error refusal = qvtMakeErrorCannotWritePackageAtURL(m_fileURL, readOnlyCause());
    bool copied = false;
    if (QVTUserInteraction::current().askToSaveACopy(refusal.localizedDescription(), windowForSheet())) {
        const QString path = QVTUserInteraction::current().runSavePanel(
            windowForSheet(), qvtLocalizedString(QStringLiteral("Save a Copy")), proposedCopyPath(),
            qvtLocalizedString(QStringLiteral("Mirvo Documents (*.mirvo)")));
        Error copyError;
        // A cancelled panel gives an empty path; saveACopy() is then not called, copyError stays
        // null and no error is shown.
        copied = !path.isEmpty() && saveACopy(path, &copyError);
        if (!copied && copyError)
            QVTUserInteraction::current().presentError(copyError, windowForSheet());
    }
    m_askingToWrite = false;
    if (copied)
        return true;
    // Taken back: nothing of it stays to be undone, saved or asked about at
    // Quit. A scratch pad's change stays in its window, which goes on where
    // it was.
    if (m_package->managedObjectContext()->hasChanges())
        m_package->discardUnsavedChanges();
    // The dropped change may already have queued an autosave, which would bring the same question
    // up again.
    cancelPreviousPerformRequests(this, kAutosaveSelector, {});
    updateChangeCount(ChangeCleared);
    setError(error, qvtMakeErrorChangeTakenBack());
    return false;
}

// Proposes a name that is still free in the documents folder, or in the home folder if there is
// none. With "Home.mirvo" taken it tries "Home 2.mirvo", then "Home 3.mirvo", and so on.
QString AccountsDocument::proposedCopyPath() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString base = displayName();
    QString path = QDir(folder).filePath(base + QStringLiteral(".mirvo"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1 %2.mirvo").arg(base).arg(n));
    return path;
}

bool AccountsDocument::saveACopy(const QString &path, Error *error)
{
    // The whole document, with what it holds unsaved, goes to the copy; the
    // original's files are only read.
    return writeAndGoOnAt(path, error);
}

// Nothing done while opening can be undone or counts as a change.
void AccountsDocument::finishOpening()
{
    if (ManagedObjectContext *context = managedObjectContext()) {
        // Processed while m_opening is still set: the pending changes are announced without being
        // counted, and the undo actions they register are there to be removed below.
        context->processPendingChanges();
        if (UndoManager *undo = context->undoManager())
            undo->removeAllActions();
    }
    m_opening = false;
    m_changeCount = 0;
}

// The sync service starts only after a first write that succeeded; a failed one leaves it as it
// was.
bool AccountsDocument::writeToURL(const QString &path, bool firstWrite, Error *error)
{
    if (!accountsPackage()->writeToURL(path, error))
        return false;
    if (firstWrite)
        startSyncService();
    return true;
}

// False with a null error means that the person cancelled the panel. Callers therefore show an
// error only when it is not null.
bool AccountsDocument::saveDocument(Error *error)
{
    if (hasLostItsPlace())
        return saveInANewPlace(error);
    return saveInPlace(error);
}

bool AccountsDocument::saveInANewPlace(Error *error)
{
    const QString name = displayName() + QStringLiteral(".mirvo");
    // The panel starts where the document used to be, if that folder exists and can be written to.
    // If the package lay on a drive that is gone, it starts in the documents folder.
    QString folder = QFileInfo(m_lostPath).absolutePath();
    if (!QFileInfo(folder).isDir() || !mayWrite(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = QVTUserInteraction::current().runSavePanel(windowForSheet(), qvtLocalizedString(QStringLiteral("Save")),
                                                              QDir(folder).filePath(name),
                                                              qvtLocalizedString(QStringLiteral("Mirvo Documents (*.mirvo)")));
    if (path.isEmpty())
        return false; // cancelled: the document stays as it is
    return writeAndGoOnAt(path, error);
}

// Writes the document to the path and makes that its place from then on. What stood there is
// renamed first and deleted only after a complete write, and a failed write tries to put it back.
// The package must already exist, since m_package is used without a check.
bool AccountsDocument::writeAndGoOnAt(QString path, Error *error)
{
    // "Budget" becomes "Budget.mirvo", while "Budget.MIRVO" is left alone because case is ignored.
    if (!path.endsWith(QStringLiteral(".mirvo"), Qt::CaseInsensitive))
        path += QStringLiteral(".mirvo");
    path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The panel asked before replacing what is there: it is set aside until
    // the document is whole in its place.
    QString replaced;
    if (QFileInfo::exists(path)) {
        // Looks for a free name beside the target: "Home.mirvo.replaced", then
        // "Home.mirvo.replaced-2", then "-3". A sibling name keeps the rename within one folder.
        replaced = path + QStringLiteral(".replaced");
        for (int n = 2; QFileInfo::exists(replaced); ++n)
            replaced = path + QStringLiteral(".replaced-%1").arg(n);
        // Nothing has been written at this point, so if the rename fails the function can leave
        // with the old package still in its place.
        if (!QDir().rename(path, replaced)) {
            setError(error, qvtMakeErrorPackageFolderLost(path, false));
            return false;
        }
    }
    bool written = false;
    {
        // The lock ends with this block, so the store is free again when the folders are tidied
        // and the path changes.
        const auto held = m_package->lockStore();
        written = writeToURL(path, false, error);
    }
    if (!written) {
        if (!replaced.isEmpty()) {
            // What the failed write left behind must go first, because a rename does not replace a
            // folder that exists.
            QDir(path).removeRecursively();
            QDir().rename(replaced, path);
        }
        return false;
    }
    if (!replaced.isEmpty())
        QDir(replaced).removeRecursively();
    // A document that lost its folder leaves its private one; its recent
    // entry is the lost place's, which the new place takes.
    const QString lost = std::exchange(m_lostPath, QString());
    const QString privateFolder = std::exchange(m_privateFolder, QString());
    m_changedSinceLoss = false;
    // setFileURL() takes m_fileURL as the old path. With the lost path put back, fileMoved() names
    // the place the listeners know and not the private folder.
    if (!lost.isEmpty())
        m_fileURL = lost;
    // m_lostPath is already empty here. Otherwise displayName() would still give the lost name and
    // watchFolder() would refuse to watch the new place.
    setFileURL(path);
    updateChangeCount(ChangeCleared);
    // Last, when the package has been given its new path and no longer works in this folder.
    if (!privateFolder.isEmpty())
        QDir(privateFolder).removeRecursively();
    return true;
}

// Saves to the present path and never asks for another, which is why the autosave and the schedule
// check use it. No path is an error, while a document still waiting for its password counts as
// saved.
bool AccountsDocument::saveInPlace(Error *error)
{
    if (m_fileURL.isEmpty()) {
        setError(error, Error(QString::fromLatin1(QVTAppErrorDomain), QVTAppErrorNotADocument,
                              qvtLocalizedString(QStringLiteral("The document has no file to save to."))));
        return false;
    }
    if (!isLoaded()) // waiting for its password: there is nothing to write
        return true;
    if (isReadOnly()) {
        // A change asks first, holding nothing while the person answers.
        if (!m_package->save(error))
            return false;
    } else {
        // No store change and no new child package during a save.
        const auto held = m_package->lockStore();
        // This early return leaves the change count alone, so a failed save keeps the document
        // marked as edited.
        if (!writeToURL(m_fileURL, false, error))
            return false;
    }
    // m_changedSinceLoss is not lowered here: for a document in its private folder the close must
    // still ask where to save.
    updateChangeCount(ChangeCleared);
    return true;
}

void AccountsDocument::accountsPackageDidSave(QVTAccountsPackage *)
{
    ++m_saveCount;
    updateFileModificationDate();
}

// --- autosave ------------------------------------------------------------------

void AccountsDocument::updateChangeCount(ChangeType change)
{
    // Changes made by the closing sync neither mark the document nor save it.
    if (m_closeAfterSyncing)
        return;
    // Only the count is cleared. m_changedSinceLoss stays, and an autosave already queued still
    // runs.
    if (change == ChangeCleared) {
        m_changeCount = 0;
        return;
    }
    ++m_changeCount;
    if (hasLostItsPlace())
        m_changedSinceLoss = true;
    if (!m_fileURL.isEmpty() && !m_closed) {
        // Cancelling before queuing joins a burst into one save: ten changes in one pass of the
        // event loop leave a single autosave waiting for the next.
        cancelPreviousPerformRequests(this, kAutosaveSelector, {});
        performAfterDelay(this, kAutosaveSelector, {}, 0ms, [this] { qvtfAutosaveDocument(); });
    }
}

// Besides the count, the context itself is asked, which catches unsaved changes that were never
// counted. While the closing sync runs, only the count from before it matters, and
// updateChangeCount() keeps that fixed.
bool AccountsDocument::isDocumentEdited() const
{
    // What the closing sync changes is saved by the close itself.
    if (m_closeAfterSyncing)
        return m_changeCount > 0;
    // Saved into its private folder only, it is not saved yet.
    return m_changeCount > 0 || m_changedSinceLoss || (isLoaded() && m_package->managedObjectContext()->hasChanges());
}

void AccountsDocument::qvtfAutosaveDocument()
{
    updateFileModificationDate();
    Error error;
    // The autosave never asks where: a document that lost its folder
    // writes its private copy until a Save gives it a place.
    if (!saveInPlace(&error))
        QVTUserInteraction::current().presentError(error, windowForSheet());
}

// --- windows -------------------------------------------------------------------

void AccountsDocument::makeWindowControllers()
{
    // A second call does nothing, so a document has at most one main window from here.
    if (mainAccountsWindowController())
        return;
    auto *controller = new QVTMainAccountsWindowController;
    controller->setDelegate(this);
    // While the password is awaited the window gets no package; passwordWindowControllerDidEnd()
    // hands it over once the store has been read.
    controller->setAccountsPackage(isLoaded() ? sharedAccountsPackage() : nullptr);
    addWindowController(controller);
}

// Null and controllers already in the list are ignored. The document becomes the parent and so the
// owner.
void AccountsDocument::addWindowController(QVTWindowController *controller)
{
    if (!controller || m_windowControllers.contains(controller))
        return;
    controller->setParent(this);
    controller->setDocument(this);
    m_windowControllers.append(controller);
}

// Deleted later, not at once, because the controller may be the one calling while it closes. A
// controller that is not in the list is left untouched.
void AccountsDocument::removeWindowController(QVTWindowController *controller)
{
    if (m_windowControllers.removeAll(controller) > 0)
        controller->deleteLater();
}

QList<QVTWindowController *> AccountsDocument::windowControllers() const
{
    return m_windowControllers;
}

QVTMainAccountsWindowController *AccountsDocument::mainAccountsWindowController() const
{
    for (QVTWindowController *controller : m_windowControllers) {
        if (auto *main = qobject_cast<QVTMainAccountsWindowController *>(controller))
            return main;
    }
    return nullptr;
}

// Null when there is no main window; sheets and alerts are then shown without a parent.
QWidget *AccountsDocument::windowForSheet() const
{
    QVTMainAccountsWindowController *main = mainAccountsWindowController();
    return main ? main->window() : nullptr;
}

void AccountsDocument::showWindows()
{
    for (QVTWindowController *controller : std::as_const(m_windowControllers))
        controller->showWindow();
}

// Steps through the windows while a close commits them. Null asks for the first, and null comes
// back after the last: with two child windows A and B the answers run A, B, main window, null.
QVTWindowController *AccountsDocument::nextWindowControllerToCloseAfter(QVTWindowController *controller) const
{
    // A fixed order: the others by identity, the main window last.
    QList<QVTWindowController *> sorted = m_windowControllers;
    std::sort(sorted.begin(), sorted.end(), [](QVTWindowController *a, QVTWindowController *b) {
        const bool aMain = qobject_cast<QVTMainAccountsWindowController *>(a) != nullptr;
        const bool bMain = qobject_cast<QVTMainAccountsWindowController *>(b) != nullptr;
        // When exactly one of the two is the main window, the other sorts first.
        if (aMain != bMain)
            return bMain;
        // std::less gives a total order for unrelated pointers, which the plain operator does not
        // promise and std::sort needs.
        return std::less<QVTWindowController *>()(a, b);
    });
    // indexOf() also gives -1 for a controller that has left the list, so the walk then starts
    // again from the first.
    const qsizetype index = controller ? sorted.indexOf(controller) : -1;
    return index + 1 < sorted.size() ? sorted.at(index + 1) : nullptr;
}

// --- closing -------------------------------------------------------------------

void AccountsDocument::canCloseDocument(CloseAnswer answer)
{
    // A document that has already closed says yes at once and asks nothing.
    if (m_closed) {
        answer(this, true);
        return;
    }
    // m_closeQuestion is an optional gate before the usual steps. Without one the close goes
    // straight to committing the windows.
    if (!m_closeQuestion) {
        commitWindowsBeforeClose(std::move(answer));
        return;
    }
    QPointer<AccountsDocument> self(this);
    // The reply can come much later, when the document may be gone; then nobody is answered.
    m_closeQuestion([self, answer = std::move(answer)](bool mayClose) mutable {
        if (!self)
            return;
        if (mayClose)
            self->commitWindowsBeforeClose(std::move(answer));
        else
            answer(self, false);
    });
}

// Wraps the answer in a shared request that travels through the chain of callbacks. Its address
// also serves as its identity when two closes compete.
void AccountsDocument::commitWindowsBeforeClose(CloseAnswer answer)
{
    auto request = std::make_shared<CloseRequest>(CloseRequest{std::move(answer)});
    if (QVTWindowController *first = nextWindowControllerToCloseAfter(nullptr)) {
        QPointer<AccountsDocument> self(this);
        first->commitEditingWithDelegate([self, request](QVTWindowController *controller, bool committed) {
            if (self)
                self->windowControllerDidCommitEditing(controller, committed, request);
        });
    } else {
        // With no windows there is nothing that could refuse, which counts as committed.
        documentWindowsDidCommitEditing(true, request);
    }
}

void AccountsDocument::windowControllerDidCommitEditing(QVTWindowController *controller, bool committed,
                                                        std::shared_ptr<CloseRequest> request)
{
    // The first window that refuses ends the walk with false. A null next after a successful
    // commit means that the windows have all agreed.
    QVTWindowController *next = committed ? nextWindowControllerToCloseAfter(controller) : nullptr;
    if (!next) {
        documentWindowsDidCommitEditing(committed, request);
        return;
    }
    QPointer<AccountsDocument> self(this);
    next->commitEditingWithDelegate([self, request](QVTWindowController *c, bool ok) {
        if (self)
            self->windowControllerDidCommitEditing(c, ok, request);
    });
}

void AccountsDocument::documentWindowsDidCommitEditing(bool committed, std::shared_ptr<CloseRequest> request)
{
    if (!committed) {
        request->answer(this, false);
        return;
    }
    // A newer request takes the place of a waiting one; the older requester
    // is told no rather than left waiting for ever.
    if (m_pendingClose && m_pendingClose != request) {
        // The new request is in place before the old requester is answered, since that answer may
        // call back into the document.
        const auto replaced = std::exchange(m_pendingClose, request);
        replaced->answer(this, false);
    }
    m_pendingClose = request;
    // An unchanged document skips the question and goes straight to the sync step.
    if (!isDocumentEdited()) {
        documentShouldClose(true);
        return;
    }
    QPointer<AccountsDocument> self(this);
    QVTUserInteraction::current().askSaveChanges(
        displayName(), windowForSheet(), [self](QVTUserInteraction::SaveChangesAnswer answer) {
            if (!self)
                return;
            switch (answer) {
            case QVTUserInteraction::SaveChangesAnswer::Save: {
                Error error;
                const bool saved = self->saveDocument(&error);
                if (!saved && !error.isNull())
                    QVTUserInteraction::current().presentError(error, self->windowForSheet());
                // A failed save or a cancelled panel calls the close off, so the window stays with
                // its changes.
                self->documentShouldClose(saved);
                break;
            }
            case QVTUserInteraction::SaveChangesAnswer::DontSave:
                // The rollback is needed because close() saves once more; without it the changes
                // just refused would be written then.
                if (ManagedObjectContext *context = self->managedObjectContext())
                    context->rollback();
                self->updateChangeCount(ChangeCleared);
                self->documentShouldClose(true);
                break;
            case QVTUserInteraction::SaveChangesAnswer::Cancel:
                self->documentShouldClose(false);
                break;
            }
        });
}

void AccountsDocument::documentShouldClose(bool shouldClose)
{
    if (shouldClose)
        checkForSyncOnClose();
    else
        answerPendingCloseRequest(false);
}

// Starts one sync and lets the close wait for it. The end of the sync returns through
// checkForBackupOnClose() to prepareForClose(), which answers the waiting request.
void AccountsDocument::checkForSyncOnClose()
{
    if (autoSync() && !m_closeAfterSyncing && !m_fileURL.isEmpty() && isLoaded()) {
        // Set once and not lowered again here, so a further close request does not start another
        // sync, and updateChangeCount() ignores what the sync changes.
        m_closeAfterSyncing = true;
        // If a sync is already running this call returns at once. The end of the running one sees
        // m_closeAfterSyncing and carries the close on.
        syncDevices();
        return;
    }
    prepareForClose();
}

void AccountsDocument::checkForBackupOnClose()
{
    // There is no backup step; the close goes on.
    prepareForClose();
}

void AccountsDocument::prepareForClose()
{
    if (m_closed)
        return;
    if (m_pendingClose) {
        answerPendingCloseRequest(true);
        return;
    }
    // The sync asked for a close of its own.
    canCloseDocument([](AccountsDocument *document, bool shouldClose) {
        if (shouldClose)
            document->close();
        else
            qCInfo(qvtfLogCategory) << "we were asked to close, but didn't receive 'shouldClose'";
    });
}

void AccountsDocument::answerPendingCloseRequest(bool shouldClose)
{
    // Taken out of the member before it is called, so no request is answered twice, and the answer
    // may close the document or start a new request.
    if (const auto request = std::exchange(m_pendingClose, nullptr))
        request->answer(this, shouldClose);
}

// Ends the document without asking; the questions belong to canCloseDocument(). A second call does
// nothing.
void AccountsDocument::close()
{
    if (m_closed)
        return;
    // Set first, so that what the signal, the last save and the closing windows set off finds the
    // document closed.
    m_closed = true;
    // This drops a waiting autosave too, so the direct save below is what still writes pending
    // changes.
    cancelPreviousPerformRequests(this);
    emit documentWillClose(this);
    // The last save; a failure here cannot be helped any more.
    if (!m_fileURL.isEmpty() && isLoaded()) {
        Error ignored;
        m_package->save(&ignored);
    }
    // A copy, because a closing window may have itself removed from m_windowControllers during the
    // loop.
    const QList<QVTWindowController *> controllers = m_windowControllers;
    for (QVTWindowController *controller : controllers)
        controller->closeWindow();
    // close() can be running inside one of the document's own callbacks, so the object must last
    // until control is back in the event loop.
    deleteLater();
}

// --- open-time steps (stand-ins until their subsystems arrive) ------------------

void AccountsDocument::runDatabaseFixupIfNeeded()
{
    // A document being filled by a conversion gets the repairs after it
    // instead; one that cannot be written, at an open that can.
    if (m_migrating || !isLoaded() || isReadOnly())
        return;
    qvtRunDatabaseFixupIfNeeded(accountsPackage());
}

void AccountsDocument::startSyncService()
{
    // The device-sync service comes with its subsystem; this marks it started.
    m_syncServiceRunning = true;
    emit syncServiceStarted();
}

void AccountsDocument::syncDevices()
{
    // Stand-in sync: no device is paired yet, so the batch ends at once and
    // hands a waiting close back to the document, as the real one will.
    if (m_syncing)
        return;
    m_syncing = true;
    emit deviceSyncStarted();
    QPointer<AccountsDocument> self(this);
    QTimer::singleShot(kStandInSyncDuration, this, [self] {
        if (!self)
            return;
        // Lowered before the signal, so a listener may start the next sync from it.
        self->m_syncing = false;
        emit self->deviceSyncFinished();
        if (self->m_closeAfterSyncing)
            performAfterDelay(self.data(), kBackupSelector, {}, 0ms, [self] {
                if (self)
                    self->checkForBackupOnClose();
            });
    });
}

// -- schedule confirmation
namespace AccountsDocumentSchedules {
// One handler for all documents, empty until it is installed. While it is empty,
// respondsToAction() does not claim the command.
std::function<void(AccountsDocument *)> &showConfirmationHandler()
{
    static std::function<void(AccountsDocument *)> handler;
    return handler;
}
} // namespace AccountsDocumentSchedules

void AccountsDocument::setShowScheduledTransactionsConfirmationHandler(std::function<void(AccountsDocument *document)> handler)
{
    AccountsDocumentSchedules::showConfirmationHandler() = std::move(handler);
}

void AccountsDocument::showScheduledTransactionsConfirmationWindow()
{
    if (!isLoaded())
        return;
    if (const auto &handler = AccountsDocumentSchedules::showConfirmationHandler())
        handler(this);
}

// Posts what is due, saves it, reports a calendar failure and only then asks about schedules that
// need confirmation, so the automatic postings do not wait for the person's answer.
void AccountsDocument::checkScheduledTransactions()
{
    if (m_fileURL.isEmpty() || !isLoaded() || !m_package)
        return;
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*m_package);
    // Without the template package the result is empty, and the steps below fall through to the
    // signal.
    const QVTTransactionTemplateFeaturePackage::DuePostings due =
        templates ? templates->postOverdueScheduledTransactions(QDateTime::currentDateTime())
                  : QVTTransactionTemplateFeaturePackage::DuePostings();
    if (!due.posted.isEmpty()) {
        // What the pass posted is kept at once, as the sheet keeps its postings.
        Error error;
        if (!saveInPlace(&error))
            QVTUserInteraction::current().presentError(error, windowForSheet());
    }
    // A calendar that refused the pass's events is said once, whatever
    // the number of schedules it refused.
    if (templates)
        if (const Error failure = templates->takeCalendarFailure())
            QVTUserInteraction::current().presentError(failure, windowForSheet());
    if (!due.forConfirmation.isEmpty())
        showScheduledTransactionsConfirmationWindow();
    // Sent even when nothing was due, but not after the early return above.
    emit scheduledTransactionsChecked();
}

void AccountsDocument::createBackup()
{
    // Asked for at launch; a backup writes nothing yet.
    if (UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("backupOnLaunch")) && !m_fileURL.isEmpty())
        qCInfo(qvtfLogCategory) << "backup of" << m_fileURL << "asked for; backups write nothing";
}

// Null when there is no main window, no current view or no account in that view, so callers must
// test the result.
QVTPrimaryAccount *AccountsDocument::selectedAccount() const
{
    QVTMainAccountsWindowController *main = mainAccountsWindowController();
    QVTAccountsViewControllerBase *view = main ? main->currentViewController() : nullptr;
    return view ? view->primaryAccount() : nullptr;
}

QVTCurrencyExchangeRateUpdater *AccountsDocument::currencyExchangeRateUpdater()
{
    return &exchangeRateDownload().updater();
}

QVTExchangeRateDownload &AccountsDocument::exchangeRateDownload()
{
    // Made at first use and kept, so later downloads go through the same updater. The presenter
    // captures a bare this because the document owns the download.
    if (!m_exchangeRateDownload) {
        m_exchangeRateDownload = std::make_unique<QVTExchangeRateDownload>(accountsPackage());
        // One alert for each pair that failed; the other pairs go on.
        m_exchangeRateDownload->setFailurePresenter([this](const QString &, const QString &, const Error &error) {
            QVTUserInteraction::current().presentError(error, windowForSheet());
        });
    }
    return *m_exchangeRateDownload;
}

QVTSecurityQuoteUpdater *AccountsDocument::historicalStockQuoteUpdater()
{
    return &securityPriceDownload().updater();
}

QVTSecurityPriceDownload &AccountsDocument::securityPriceDownload()
{
    if (!m_securityPriceDownload) {
        m_securityPriceDownload = std::make_unique<QVTSecurityPriceDownload>(accountsPackage());
        m_securityPriceDownload->setFailurePresenter(
            [this](const Error &error) { QVTUserInteraction::current().presentError(error, windowForSheet()); });
    }
    return *m_securityPriceDownload;
}

// Returns false with the reason in refusal when the download could not start; each caller decides
// how to tell it. The callback shows the updater's progress, provided there is a main window.
bool AccountsDocument::startSecurityPriceDownload(const QList<QVTSecurity *> &securities, QString *refusal)
{
    return securityPriceDownload().download(securities, refusal, [this](QVTSecurityQuoteUpdater &updater) {
        if (QVTMainAccountsWindowController *main = mainAccountsWindowController())
            main->progressDisplay()->displayProgressItem(updater.progressItem());
    });
}

void AccountsDocument::downloadSecurities(const QList<QVTSecurity *> &securities)
{
    if (!isLoaded())
        return;
    QString refusal;
    if (!startSecurityPriceDownload(securities, &refusal))
        QVTOnlineServiceSettings::presentMissingAddress(refusal, windowForSheet());
}

void AccountsDocument::downloadSecurityPrices()
{
    if (isLoaded())
        downloadSecurities(accountsPackage()->orderedActiveSecurities());
}

// Differs from downloadSecurityPrices() in how a refusal is told: it goes to the log, and nothing
// interrupts the person.
void AccountsDocument::downloadSecurityPricesUnasked()
{
    if (!isLoaded())
        return;
    QString refusal;
    if (!startSecurityPriceDownload(accountsPackage()->orderedActiveSecurities(), &refusal))
        qCInfo(qvtfLogCategory).noquote() << "security prices of" << m_fileURL << "not downloaded:" << refusal;
}

void AccountsDocument::updateCurrencyExchangeRates()
{
    if (!isLoaded())
        return;
    QString refusal;
    const bool started = exchangeRateDownload().download(&refusal, [this](QVTCurrencyExchangeRateUpdater &updater) {
        if (QVTMainAccountsWindowController *main = mainAccountsWindowController())
            main->progressDisplay()->displayProgressItem(updater.progressItem());
    });
    if (!started)
        QVTOnlineServiceSettings::presentMissingAddress(refusal, windowForSheet());
}

// True from the second Currency object on; one or none gives false. Without a loaded store the
// earlier value stays.
void AccountsDocument::updateHasMultipleCurrencies()
{
    mirvo::ManagedObjectContext *context = isLoaded() ? managedObjectContext() : nullptr;
    if (!context)
        return;
    Error error;
    const FetchRequest request(QStringLiteral("Currency"));
    m_hasMultipleCurrencies = context->executeFetchRequest(request, &error).size() > 1;
}

// -- currencies window
namespace AccountsDocumentCurrencies {
std::function<void(AccountsDocument *)> &showCurrenciesWindowHandler()
{
    static std::function<void(AccountsDocument *)> handler;
    return handler;
}
} // namespace AccountsDocumentCurrencies

void AccountsDocument::setShowCurrenciesWindowHandler(std::function<void(AccountsDocument *document)> handler)
{
    AccountsDocumentCurrencies::showCurrenciesWindowHandler() = std::move(handler);
}

// --- passwords -----------------------------------------------------------------

void AccountsDocument::runPasswordDialog()
{
    if (m_closed)
        return;
    QVTMainAccountsWindowController *main = mainAccountsWindowController();
    // The main window gives up its package while the sheet is up and gets it back only after a
    // successful read.
    if (main)
        main->setAccountsPackage(nullptr);
    QWidget *window = windowForSheet();
    auto *sheet = new QVTEnterPasswordWindowController(window);
    // Remembered so that the destructor can delete a sheet that is still open.
    m_passwordSheet = sheet;
    sheet->beginSheetModalForWindow(window, this, [this](QVTEnterPasswordWindowController *s, bool success) {
        passwordWindowControllerDidEnd(s, success);
    });
    emit passwordSheetShown(sheet);
}

// Only tests the password for the sheet. The store is opened in passwordWindowControllerDidEnd(),
// which reads the entered password again.
bool AccountsDocument::enterPasswordWindowControllerIsPasswordValid(QVTEnterPasswordWindowController *,
                                                                    const QString &password)
{
    return accountsPackage()->validPassword(password);
}

// Three ways on: a declined sheet closes the document, a password that does not fit brings the
// sheet back, and the right one reads the store and runs the steps that waited for it.
void AccountsDocument::passwordWindowControllerDidEnd(QVTEnterPasswordWindowController *sheet, bool success)
{
    const QString password = sheet->enteredPassword();
    sheet->deleteLater();
    if (!success) {
        emit passwordDeclined(this);
        QPointer<AccountsDocument> self(this);
        // The close comes half a second later and goes through the main window if there still is
        // one, otherwise straight to close(). The window may have gone in the meantime, so it is
        // looked up again.
        QTimer::singleShot(500ms, this, [self] {
            if (self && self->mainAccountsWindowController())
                self->mainAccountsWindowController()->performClose();
            else if (self)
                self->close();
        });
        return;
    }
    Error error;
    // Raised again as in readFromURL(), so that loading does not count as a change. The failure
    // branch or finishOpening() lowers it.
    m_opening = true;
    if (!accountsPackage()->readFromURL(m_fileURL, password, &error)) {
        m_opening = false;
        if (error.domain() == QString::fromLatin1(QVTAccountModelErrorsDomain) && error.code() == 4) {
            performAfterDelay(this, kPasswordSelector, {}, 0ms, [this] { runPasswordDialog(); });
        } else {
            // The right password of a damaged store: the damage is the cause.
            QVTUserInteraction::current().presentError(QVTOpenFailure::forReadFailure(m_fileURL, m_fileURL, error),
                                                       windowForSheet());
        }
        return;
    }
    // The window has its package before the open-time steps run, because the sync starts directly
    // inside them.
    if (QVTMainAccountsWindowController *main = mainAccountsWindowController())
        main->setAccountsPackage(sharedAccountsPackage());
    // Only now is there a store for the fix-ups, the sync and the schedules.
    runOpenTimeSteps(true);
    // With true, runOpenTimeSteps() leaves this to its caller. It clears the undo steps and the
    // change count that the repairs may have left.
    finishOpening();
}

// --- commands ------------------------------------------------------------------

namespace {
const QStringList kLoggingActions = {
    QStringLiteral("checkRefreshBalances:"), QStringLiteral("repairDatabase:"), QStringLiteral("toggleCleared:"),
    QStringLiteral("delete:"), QStringLiteral("toggleInfoPanel:"),
};
// Commands that other parts of the window answer earlier in the chain, or
// whose subsystems are not there yet: they stay disabled here.
const QStringList kDisabledActions = {
    QStringLiteral("makeNewBudget:"), QStringLiteral("makeNewCategory:"),
    QStringLiteral("makeNewForecast:"), QStringLiteral("makeNewSmartFill:"), QStringLiteral("recalculateAccountBalances:"),
    QStringLiteral("directDownloadTransactionsForSelectedAccount:"),
};
// -- online banking: answered by the online-banking responder after the
// document when the application installed one; disabled here otherwise.
const QStringList kOnlineBankingActions = {
    QStringLiteral("setupOnlineBanking:"), QStringLiteral("disableOnlineBanking:"),
    QStringLiteral("directDownloadTransactions:"), QStringLiteral("downloadTransactionsForAccount:"),
};
} // namespace

// -- import settings
namespace AccountsDocumentImportSettings {
std::function<void(AccountsDocument *)> &showImportAttributesHandler()
{
    static std::function<void(AccountsDocument *)> handler;
    return handler;
}
} // namespace AccountsDocumentImportSettings

// -- check printing
namespace AccountsDocumentCheckPrinting {
AccountsDocument::CheckPrintingHandlers &handlers()
{
    static AccountsDocument::CheckPrintingHandlers installed;
    return installed;
}
} // namespace AccountsDocumentCheckPrinting

// Both handlers are replaced together, so one left empty in the argument is switched off.
void AccountsDocument::setCheckPrintingHandlers(CheckPrintingHandlers handlers)
{
    AccountsDocumentCheckPrinting::handlers() = std::move(handlers);
}

QList<QVTLineItem *> AccountsDocument::selectedLineItems() const
{
    QVTMainAccountsWindowController *main = mainAccountsWindowController();
    QVTAccountsViewControllerBase *view = main ? main->currentViewController() : nullptr;
    return view ? view->selectedLineItems() : QList<QVTLineItem *>();
}

void AccountsDocument::setShowImportAttributesHandler(std::function<void(AccountsDocument *document)> handler)
{
    AccountsDocumentImportSettings::showImportAttributesHandler() = std::move(handler);
}

// Says whether the document claims a command in the responder chain. Commands that need an
// installed handler are claimed only when it is there; whether a claimed one is enabled is for
// validateAction() to say.
bool AccountsDocument::respondsToAction(const QString &action) const
{
    if (action == QStringLiteral("showImportAttributes:")) // -- import settings
        return bool(AccountsDocumentImportSettings::showImportAttributesHandler());
    if (action == QStringLiteral("printCheck:")) // -- check printing
        return bool(AccountsDocumentCheckPrinting::handlers().printCheck);
    if (action == QStringLiteral("showCheckPrintingSetupWindow:")) // -- check printing
        return bool(AccountsDocumentCheckPrinting::handlers().showCheckPrintingSetupWindow);
    if (action == QStringLiteral("showCurrenciesWindow:")) // -- currencies window
        return bool(AccountsDocumentCurrencies::showCurrenciesWindowHandler());
    if (action == QStringLiteral("showScheduledTransactionsConfirmationWindow:")) // -- schedule confirmation
        return bool(AccountsDocumentSchedules::showConfirmationHandler());
    // The online-banking commands are claimed only while no responder for them exists, so that
    // they show as disabled. Once there is one, they pass on to it through nextResponder(). The
    // const_cast is needed because that responder is created at the first request.
    return action == QStringLiteral("saveDocument:") || action == QStringLiteral("performClose:")
        || action == QStringLiteral("updateCurrencyExchangeRates:") || action == QStringLiteral("showAccountManagerWindow:")
        || action == QStringLiteral("downloadSecurityPrices:") || action == QStringLiteral("adjustBalance:")
        || action == QStringLiteral("showTaxItemsWindow:") || action == QStringLiteral("backupDocument:")
        || action == QStringLiteral("deleteLoan:") || action == QStringLiteral("toggleIncludeInTotal:")
        || action == QStringLiteral("resetExcludedPayees:") || action == QStringLiteral("launchCalculator:")
        || kLoggingActions.contains(action) || action == QStringLiteral("makeNewReport:")
        || kDisabledActions.contains(action) || action == QStringLiteral("undo:") || action == QStringLiteral("redo:")
        || (kOnlineBankingActions.contains(action)
            && !const_cast<AccountsDocument *>(this)->onlineBankingResponder()); // -- online banking
}

// Tells whether a claimed command is enabled now. Most tests begin with isLoaded(), which keeps
// those commands off while the password is awaited.
bool AccountsDocument::validateAction(const QString &action, bool)
{
    if (kDisabledActions.contains(action) || kOnlineBankingActions.contains(action))
        return false;
    if (action == QStringLiteral("saveDocument:") || action == QStringLiteral("updateCurrencyExchangeRates:")
        || action == QStringLiteral("downloadSecurityPrices:") || action == QStringLiteral("showAccountManagerWindow:") || action == QStringLiteral("showTaxItemsWindow:"))
        return isLoaded();
    if (action == QStringLiteral("adjustBalance:"))
        return isLoaded() && selectedAccount();
    if (action == QStringLiteral("deleteLoan:"))
        return isLoaded() && QVTLoanDetails::loanForAccount(selectedAccount());
    if (action == QStringLiteral("toggleIncludeInTotal:"))
        return isLoaded() && !accountsForIncludeInTotal().isEmpty();
    if (action == QStringLiteral("launchCalculator:"))
        return !QVTCalculatorLauncher(mirvo::UserDefaults::standardUserDefaults()).calculatorPath().isEmpty();
    if (action == QStringLiteral("resetExcludedPayees:")) {
        const auto *templates = isLoaded() && m_package
                                    ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*m_package)
                                    : nullptr;
        return templates && !templates->excludedPayees().isEmpty();
    }
    if (action == QStringLiteral("showImportAttributes:")) { // -- import settings
        // Only a source account imports: without one the command would do nothing.
        const QVTPrimaryAccount *account = isLoaded() ? selectedAccount() : nullptr;
        return account && account->accountRole() == 1;
    }
    if (action == QStringLiteral("showCheckPrintingSetupWindow:")) // -- check printing
        return isLoaded() && selectedAccount();
    if (action == QStringLiteral("printCheck:")) // -- check printing
        return isLoaded() && selectedAccount() && !selectedLineItems().isEmpty();
    if (action == QStringLiteral("showCurrenciesWindow:")) // -- currencies window
        return isLoaded();
    if (action == QStringLiteral("showScheduledTransactionsConfirmationWindow:")) // -- schedule confirmation
        return isLoaded();
    if (action == QStringLiteral("makeNewReport:")) {
        // From a child window: the main window's assistant makes the report.
        QVTMainAccountsWindowController *main = mainAccountsWindowController();
        return main && main->validateAction(action, false);
    }
    if (action == QStringLiteral("undo:") || action == QStringLiteral("redo:")) {
        const mirvo::UndoManager *undo = documentUndoManager();
        return undo && (action == QStringLiteral("undo:") ? undo->canUndo() : undo->canRedo());
    }
    // Commands without a rule above are enabled whenever they are claimed, such as
    // "performClose:".
    return true;
}

mirvo::UndoManager *AccountsDocument::documentUndoManager() const
{
    if (!isLoaded() || !m_package || !m_package->managedObjectContext())
        return nullptr;
    return m_package->managedObjectContext()->undoManager();
}

// No value means that the command carries no check mark. The mark is set only when all accounts
// concerned are in the total: one in and one out gives false. The test for an empty list is needed
// because all_of() is true for no accounts.
std::optional<bool> AccountsDocument::stateForAction(const QString &action) const
{
    if (action != QStringLiteral("toggleIncludeInTotal:"))
        return std::nullopt;
    const QList<QVTPrimaryAccount *> accounts = accountsForIncludeInTotal();
    return !accounts.isEmpty() && std::all_of(accounts.begin(), accounts.end(), [](const QVTPrimaryAccount *account) {
        return account->includeInAccountTotals();
    });
}

void AccountsDocument::updateItemForAction(const QString &action, QAction *item)
{
    const bool isUndo = action == QStringLiteral("undo:");
    if (!item || (!isUndo && action != QStringLiteral("redo:")))
        return;
    const mirvo::UndoManager *undo = documentUndoManager();
    // Without an undo manager the name is empty and the item shows the bare verb. With a step
    // named "Delete Loan" the item reads "Undo Delete Loan".
    const QString name = !undo ? QString() : isUndo ? undo->undoActionName() : undo->redoActionName();
    // Whole sentences: a language puts the verb after the act ("… widerrufen").
    if (name.isEmpty())
        item->setText(qvtLocalizedString(isUndo ? QStringLiteral("Undo") : QStringLiteral("Redo")));
    else
        item->setText(qvtLocalizedString(isUndo ? QStringLiteral("Undo %1") : QStringLiteral("Redo %1")).arg(name));
}

// Carries out a command without asking validateAction() first, so methods such as adjustBalance()
// and deleteLoan() check the selection again themselves.
void AccountsDocument::performAction(const QString &action, QObject *sender)
{
    if (action == QStringLiteral("saveDocument:")) {
        Error error;
        if (!saveDocument(&error) && !error.isNull())
            QVTUserInteraction::current().presentError(error, windowForSheet());
    } else if (action == QStringLiteral("showAccountManagerWindow:")) {
        showAccountManagerWindow();
    } else if (action == QStringLiteral("adjustBalance:")) {
        adjustBalance();
    } else if (action == QStringLiteral("deleteLoan:")) {
        deleteLoan();
    } else if (action == QStringLiteral("toggleIncludeInTotal:")) {
        toggleIncludeInTotal();
    } else if (action == QStringLiteral("launchCalculator:")) {
        Error error;
        if (!QVTCalculatorLauncher(mirvo::UserDefaults::standardUserDefaults()).launch(&error))
            QVTUserInteraction::current().presentError(error, windowForSheet());
    } else if (action == QStringLiteral("resetExcludedPayees:")) {
        resetExcludedPayees();
    } else if (action == QStringLiteral("showTaxItemsWindow:")) {
        showTaxItemsWindow();
    } else if (action == QStringLiteral("printCheck:")) { // -- check printing
        if (const auto &handler = AccountsDocumentCheckPrinting::handlers().printCheck)
            handler(this);
    } else if (action == QStringLiteral("showCheckPrintingSetupWindow:")) { // -- check printing
        if (const auto &handler = AccountsDocumentCheckPrinting::handlers().showCheckPrintingSetupWindow)
            handler(this);
    } else if (action == QStringLiteral("showImportAttributes:")) { // -- import settings
        if (const auto &handler = AccountsDocumentImportSettings::showImportAttributesHandler())
            handler(this);
    } else if (action == QStringLiteral("showCurrenciesWindow:")) { // -- currencies window
        if (const auto &handler = AccountsDocumentCurrencies::showCurrenciesWindowHandler())
            handler(this);
    } else if (action == QStringLiteral("showScheduledTransactionsConfirmationWindow:")) { // -- schedule confirmation
        showScheduledTransactionsConfirmationWindow();
    } else if (action == QStringLiteral("performClose:")) {
        if (QVTMainAccountsWindowController *main = mainAccountsWindowController())
            main->performClose();
    } else if (action == QStringLiteral("makeNewReport:")) {
        if (QVTMainAccountsWindowController *main = mainAccountsWindowController()) {
            main->window()->raise();
            main->window()->activateWindow();
            main->performAction(action, sender);
        }
    } else if (action == QStringLiteral("updateCurrencyExchangeRates:")) {
        updateCurrencyExchangeRates();
    } else if (action == QStringLiteral("downloadSecurityPrices:")) {
        downloadSecurityPrices();
    } else if (action == QStringLiteral("backupDocument:")) {
        createBackup();
    } else if (action == QStringLiteral("undo:") || action == QStringLiteral("redo:")) {
        // Changes are left to the autosave, as the commands that made them do.
        if (mirvo::UndoManager *undo = documentUndoManager())
            action == QStringLiteral("undo:") ? undo->undo() : undo->redo();
    } else if (action == QStringLiteral("checkRefreshBalances:")) {
        qCInfo(qvtfLogCategory) << "check refresh account balances shouldn't be called";
    } else if (action == QStringLiteral("repairDatabase:")) {
        qCInfo(qvtfLogCategory) << "repair database isn't supported in this version yet";
    } else if (action == QStringLiteral("toggleCleared:")) {
        qCInfo(qvtfLogCategory) << "toggle cleared not working yet";
    } else if (action == QStringLiteral("delete:")) {
        qCInfo(qvtfLogCategory) << "delete from Edit menu not implemented yet";
    } else if (action == QStringLiteral("toggleInfoPanel:")) {
        qCInfo(qvtfLogCategory) << "toggleInfoPanel: doesn't so anything right now";
    }
}

// The first responder that exists comes next, and the application's takes over when neither
// factory has been installed.
QVTResponder *AccountsDocument::nextResponder() const
{
    // -- online banking: it hands on to the import responder itself.
    if (QVTResponder *onlineBanking = const_cast<AccountsDocument *>(this)->onlineBankingResponder())
        return onlineBanking;
    // -- import entry points
    if (QVTResponder *import = const_cast<AccountsDocument *>(this)->importResponder())
        return import;
    return QVTResponderChain::applicationResponder();
}

// -- import entry points
namespace AccountsDocumentImportDetail {
AccountsDocument::ImportResponderFactory &importResponderFactory()
{
    static AccountsDocument::ImportResponderFactory factory;
    return factory;
}
} // namespace AccountsDocumentImportDetail

void AccountsDocument::setImportResponderFactory(ImportResponderFactory factory)
{
    AccountsDocumentImportDetail::importResponderFactory() = std::move(factory);
}

// Each document makes its own responder at the first request and keeps it. A factory installed
// later is still picked up as long as there is none, but replacing the factory does not change a
// responder already made.
QVTResponder *AccountsDocument::importResponder()
{
    if (!m_importResponder && AccountsDocumentImportDetail::importResponderFactory())
        m_importResponder = AccountsDocumentImportDetail::importResponderFactory()(this);
    return m_importResponder.get();
}
// -- import entry points: end

// -- online banking
namespace AccountsDocumentOnlineBankingDetail {
AccountsDocument::ImportResponderFactory &onlineBankingResponderFactory()
{
    static AccountsDocument::ImportResponderFactory factory;
    return factory;
}
} // namespace AccountsDocumentOnlineBankingDetail

void AccountsDocument::setOnlineBankingResponderFactory(ImportResponderFactory factory)
{
    AccountsDocumentOnlineBankingDetail::onlineBankingResponderFactory() = std::move(factory);
}

// Works as importResponder() does, with a factory and a responder of its own.
QVTResponder *AccountsDocument::onlineBankingResponder()
{
    if (!m_onlineBankingResponder && AccountsDocumentOnlineBankingDetail::onlineBankingResponderFactory())
        m_onlineBankingResponder = AccountsDocumentOnlineBankingDetail::onlineBankingResponderFactory()(this);
    return m_onlineBankingResponder.get();
}
// -- online banking: end

QVTAccountManagerWindowController *AccountsDocument::showAccountManagerWindow()
{
    // The sheet comes from a shared table of features that may have no entry for it. Null then
    // means that nothing was shown, as it does without a loaded store.
    const auto &sheet = QVTDocumentFeatures::shared().accountManagerSheet;
    if (!isLoaded() || !sheet)
        return nullptr;
    return sheet(this);
}

AdjustBalanceController *AccountsDocument::adjustBalance()
{
    QVTPrimaryAccount *account = selectedAccount();
    const auto &sheet = QVTDocumentFeatures::shared().adjustBalanceSheet;
    if (!isLoaded() || !account || !sheet)
        return nullptr;
    return sheet(this, account);
}

TaxItemsController *AccountsDocument::showTaxItemsWindow()
{
    const auto &window = QVTDocumentFeatures::shared().taxItemsWindow;
    return window ? window(this) : nullptr;
}

// Checks the selection, asks, and deletes only in the callback, by which time the selection or the
// document itself may have changed.
void AccountsDocument::deleteLoan()
{
    QVTPrimaryAccount *account = selectedAccount();
    if (!isLoaded() || !QVTLoanDetails::loanForAccount(account)) {
        QVTUserInteraction::current().beep();
        return;
    }
    // The account is found again by id: the sheet may outlive the selection.
    const QString accountID = account->uniqueID();
    // The translated text carries "%@" as its placeholder, which QString::arg() does not know,
    // hence the plain replacement by the account's name.
    const QString informative = qvtLocalizedString(QStringLiteral("Are you sure you want to delete the loan from account %@?"))
                                    .replace(QStringLiteral("%@"), account->name());
    QPointer<AccountsDocument> self(this);
    QVTUserInteraction::current().confirmDestructive(
        qvtLocalizedString(QStringLiteral("Delete Loan?")), informative, qvtLocalizedString(QStringLiteral("Delete")),
        windowForSheet(), [self, accountID](bool confirmed) {
            // A refusal or a vanished document leaves package null, and with it loans, so the test
            // below returns before anything is touched.
            QVTAccountsPackage *package = self && confirmed ? self->accountsPackage() : nullptr;
            QVTPrimaryAccount *owner = package ? package->primaryAccountForId(accountID) : nullptr;
            QVTLoanDetails *terms = QVTLoanDetails::loanForAccount(owner);
            QVTLoanFeaturePackage *loans =
                package ? QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*package) : nullptr;
            if (!terms || !loans)
                return;
            mirvo::ManagedObjectContext *context = package->managedObjectContext();
            mirvo::UndoManager *undo = context->undoManager();
            // The group joins the removal of the loan and of its payment template, so that a
            // single undo brings both back.
            if (undo)
                undo->beginUndoGrouping();
            Error error;
            const bool deleted = loans->deleteLoanAndPaymentTemplate(terms, &error);
            // Processed before the group closes, because the context registers its pending changes
            // with the undo manager at this point; later they would fall outside the named step.
            context->processPendingChanges();
            if (undo) {
                undo->setActionName(qvtLocalizedString(QStringLiteral("Delete Loan")));
                // Closed after a failure too, since an open group would swallow the steps that
                // follow.
                undo->endUndoGrouping();
            }
            if (!deleted)
                QVTUserInteraction::current().presentError(error, self->windowForSheet());
        });
}

// The accounts of the selected line items, each once, or else the account being viewed. Three
// selected lines, two on account A and one on B, give A and B. Lines whose account is not a
// primary account are passed over.
QList<QVTPrimaryAccount *> AccountsDocument::accountsForIncludeInTotal() const
{
    QList<QVTPrimaryAccount *> accounts;
    for (QVTLineItem *lineItem : selectedLineItems())
        if (auto *account = lineItem ? dynamic_cast<QVTPrimaryAccount *>(lineItem->account()) : nullptr;
            account && !accounts.contains(account))
            accounts.append(account);
    if (accounts.isEmpty())
        if (QVTPrimaryAccount *account = selectedAccount())
            accounts.append(account);
    return accounts;
}

void AccountsDocument::toggleIncludeInTotal()
{
    // Once per account: two selected transactions of one account must not
    // turn it twice, back to where it was.
    const QList<QVTPrimaryAccount *> accounts = accountsForIncludeInTotal();
    // Each account is turned from its own state, so one in and one out become one out and one in.
    for (QVTPrimaryAccount *account : accounts)
        account->setIncludeInAccountTotals(!account->includeInAccountTotals());
    // With no account nothing has changed, and naming a step would put this name on an unrelated
    // one.
    if (!accounts.isEmpty())
        qvtNameUndoStep(m_package ? m_package->managedObjectContext() : nullptr, "Include in Total");
}

void AccountsDocument::resetExcludedPayees()
{
    auto *templates = m_package ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*m_package) : nullptr;
    if (!templates)
        return;
    templates->clearExcludedPayees();
    // The step gets its name before the save.
    qvtNameUndoStep(m_package->managedObjectContext(), "Reset Excluded Payees");
    Error error;
    // Saved at once through the package instead of waiting for the autosave; a failure is shown,
    // and the cleared list stays in the context.
    if (!m_package->save(&error))
        QVTUserInteraction::current().presentError(error, windowForSheet());
}
