/*
 * Keeps the list of open documents and decides what becomes of a path that is to be opened: it is
 * made absolute, matched against the open documents, checked by refusalToOpen(), and then read as
 * a package or handed to the new document assistant for conversion. New documents are written to
 * disk at once; an assisted one stays marked in m_untitledPackages until newDocumentSetupDidEnd()
 * keeps or discards it. The recent list lives in the user defaults and follows the signals that
 * addDocument() connects, so a document must be marked untitled before it is added. Closing
 * everything goes through callbacks, one document after the other.
 */
#include "CVLDocumentController.h"

#include "AccountsDocument.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTNewDocumentSetup.h"
#include "QVTOpenFailure.h"
#include "QVTUserInteraction.h"

#include "base/QVTFLogging.h"
#include "defaults/UserDefaults.h"
#include "migration/QVTStoreMigration.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"
#include "store/UndoManager.h"
#include "store/PersistentStoreCoordinator.h"

#include <QApplication>
#include <QDir>
#include <QWindow>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace mirvo;

namespace {

UserDefaults &defaults() { return UserDefaults::standardUserDefaults(); }

// Paths are compared as text throughout, so both sides need this form: "/a/b/../c.mirvo" becomes
// "/a/c.mirvo". Symbolic links are not resolved. An empty path stays empty, which the callers test
// for.
QString cleanAbsolute(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// An underlying error goes in twice, as the object itself and, through its description, as the
// failure reason. A null one leaves out both keys, and an empty suggestion leaves out its own.
Error appError(int code, const QString &description, const QString &suggestion, const Error &underlying = {})
{
    QVariantMap info;
    info.insert(QString::fromLatin1(kLocalizedDescriptionKey), description);
    if (!suggestion.isEmpty())
        info.insert(QString::fromLatin1(kLocalizedRecoverySuggestionErrorKey), suggestion);
    if (!underlying.isNull()) {
        info.insert(QString::fromLatin1(kUnderlyingErrorKey), QVariant::fromValue(underlying));
        info.insert(QString::fromLatin1(kLocalizedFailureReasonErrorKey), underlying.localizedDescription());
    }
    return Error(QString::fromLatin1(QVTAppErrorDomain), code, info);
}

} // namespace

CVLDocumentController &CVLDocumentController::sharedDocumentController()
{
    // Allocated once and not deleted here, so its destructor does not run among the static objects
    // at exit, when the application object may already be gone.
    static CVLDocumentController *controller = new CVLDocumentController;
    return *controller;
}

CVLDocumentController::CVLDocumentController(QObject *parent) : QObject(parent)
{
    // The document in front is the one whose window was activated last.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // When the active window belongs to no document, or there is none, m_frontmost keeps its
        // value. The last document in front is thus remembered while another application has the
        // focus.
        connect(application, &QGuiApplication::focusWindowChanged, this, [this] {
            if (AccountsDocument *front = documentOfWindow(QApplication::activeWindow()))
                m_frontmost = front;
        });
    }
}

AccountsDocument *CVLDocumentController::documentOfWindow(QWidget *window) const
{
    if (!window)
        return nullptr;
    for (AccountsDocument *document : m_documents) {
        for (QVTWindowController *controller : document->windowControllers()) {
            // isWindowLoaded() is asked before window(), so a controller whose window is not
            // loaded is passed over. isAncestorOf() looks only inside one window: a separate
            // dialog parented to a document window is not found through it.
            if (controller->isWindowLoaded() && (controller->window() == window || controller->window()->isAncestorOf(window)))
                return document;
        }
    }
    return nullptr;
}

AccountsDocument *CVLDocumentController::frontmostDocument() const
{
    if (AccountsDocument *active = documentOfWindow(QApplication::activeWindow()))
        return active;
    // removeDocument() does not clear m_frontmost, and a closed document may live on for a while
    // as an object; the look into the list keeps it from being answered. The newest document in
    // the list is the last resort, and null means that none is open.
    if (m_frontmost && m_documents.contains(m_frontmost.data()))
        return m_frontmost;
    return m_documents.isEmpty() ? nullptr : m_documents.constLast();
}

AccountsDocument *CVLDocumentController::documentForURL(const QString &path) const
{
    const QString clean = cleanAbsolute(path);
    for (AccountsDocument *document : m_documents) {
        // fileURL() is compared as it stands; only the argument is cleaned here. The test for an
        // empty path keeps it from matching a document that has no file.
        if (!clean.isEmpty() && document->fileURL() == clean)
            return document;
    }
    return nullptr;
}

void CVLDocumentController::addDocument(AccountsDocument *document)
{
    // A second pass for the same document would connect every signal below again and run each slot
    // twice.
    if (!document || m_documents.contains(document))
        return;
    m_documents.append(document);
    connect(document, &AccountsDocument::documentWillClose, this, &CVLDocumentController::removeDocument);
    connect(document, &AccountsDocument::fileURLChanged, this, [this, document] {
        // removeDocument() leaves these connections in place, so a document that is already out of
        // the list can still signal here.
        if (!m_documents.contains(document))
            return;
        // The document goes on at its new place (a copy saved of one that
        // could only be read): that is the one to open again.
        if (!document->fileURL().isEmpty() && !m_untitledPackages.contains(document))
            noteNewRecentDocumentURL(document->fileURL());
        emit documentFileChanged(document);
    });
    connect(document, &AccountsDocument::fileMoved, this, [this, document](const QString &from, const QString &to) {
        if (m_documents.contains(document) && !isUntitledDocument(document))
            replaceRecentDocumentURL(from, to);
    });
    // By the time of this signal only the QObject part is left, so the pointer may be compared but
    // not used. A document that goes this way without documentWillClose is dropped without
    // documentRemoved.
    connect(document, &QObject::destroyed, this, [this, document] { m_documents.removeAll(document); });
    emit documentAdded(document);
}

void CVLDocumentController::removeDocument(AccountsDocument *document)
{
    // The signal goes out only if the document was still listed, so a repeated call announces
    // nothing twice.
    if (m_documents.removeAll(document) > 0)
        emit documentRemoved(document);
}

// --- recent documents ------------------------------------------------------------

QStringList CVLDocumentController::recentDocumentURLs() const
{
    return defaults().stringArrayForKey(QString::fromLatin1(kRecentDocumentsKey));
}

void CVLDocumentController::noteNewRecentDocumentURL(const QString &path)
{
    const QString clean = cleanAbsolute(path);
    if (clean.isEmpty())
        return;
    QStringList recent = recentDocumentURLs();
    // Taking the path out first moves a known document to the front instead of listing it twice:
    // with A, B, C in the list, noting C gives C, A, B.
    recent.removeAll(clean);
    recent.prepend(clean);
    while (recent.size() > kMaximumRecentDocumentCount)
        recent.removeLast();
    defaults().setObject(recent, QString::fromLatin1(kRecentDocumentsKey));
    defaults().synchronize();
}

void CVLDocumentController::removeRecentDocumentURL(const QString &path)
{
    QStringList recent = recentDocumentURLs();
    if (recent.removeAll(cleanAbsolute(path)) == 0)
        return;
    defaults().setObject(recent, QString::fromLatin1(kRecentDocumentsKey));
    defaults().synchronize();
}

void CVLDocumentController::replaceRecentDocumentURL(const QString &from, const QString &to)
{
    QStringList recent = recentDocumentURLs();
    const qsizetype at = recent.indexOf(cleanAbsolute(from));
    // A document that was not listed under its old path enters at the front, like a newly opened
    // one.
    if (at < 0) {
        noteNewRecentDocumentURL(to);
        return;
    }
    // The new path takes over the old one's position, and an entry it already had goes first. That
    // can shift the old entry, so its index is looked up again and `at` is not reused: in [to, x,
    // from] `at` is 2, but after the removal the old entry stands at 1.
    recent.removeAll(cleanAbsolute(to));
    recent[recent.indexOf(cleanAbsolute(from))] = cleanAbsolute(to);
    defaults().setObject(recent, QString::fromLatin1(kRecentDocumentsKey));
    defaults().synchronize();
}

void CVLDocumentController::clearRecentDocuments()
{
    defaults().removeObjectForKey(QString::fromLatin1(kRecentDocumentsKey));
    defaults().synchronize();
}

// --- package paths ---------------------------------------------------------------

bool CVLDocumentController::fileAtPathInPackage(const QString &path)
{
    // The parent folder counts as a package when its suffix contains "mirvo" in any case and it
    // holds at least one entry, hidden ones included. The path itself is not tested, so a name
    // that does not exist in such a folder also answers true.
    const QFileInfo parent(QFileInfo(cleanAbsolute(path)).path());
    return parent.isDir() && parent.suffix().contains(QStringLiteral("mirvo"), Qt::CaseInsensitive)
        && !QDir(parent.filePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

QString CVLDocumentController::dataFilePathForPackageAtPath(const QString &path)
{
    QString best;
    QDateTime bestDate;
    const QDir folder(path);
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix().compare(QStringLiteral("mirvo"), Qt::CaseInsensitive) != 0)
            continue;
        // The most recently changed file wins; on equal dates the strict comparison keeps the
        // first by name. With a.mirvo changed on Monday and b.mirvo on Tuesday, the answer is
        // b.mirvo.
        if (best.isEmpty() || entry.lastModified() > bestDate) {
            best = entry.absoluteFilePath();
            bestDate = entry.lastModified();
        }
    }
    // A plain file, or a folder without such a file, comes back unchanged, so callers must still
    // check that the result is a file.
    return best.isEmpty() ? path : best;
}

QString CVLDocumentController::dataFileNameForPackageAtPath(const QString &path)
{
    const QDir folder(path);
    // Looser than dataFilePathForPackageAtPath(): the first match by name is taken whatever its
    // date, and the suffix need only contain "mirvo", so a .mirvoxml file counts here too.
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (entry.suffix().contains(QStringLiteral("mirvo"), Qt::CaseInsensitive))
            return entry.fileName();
    }
    return QFileInfo(path).fileName();
}

CVLDocumentController::StoreVersion CVLDocumentController::storeVersionOfFileAtURL(const QString &dataFilePath,
                                                                                   Error *error)
{
    // Only builds that encrypt wrote encrypted stores, and what such a store
    // holds is read once its password is given: it opens as a document, and
    // the open itself refuses a model this build does not know.
    if (StoreKey::isEncryptedStore(dataFilePath))
        return StoreVersion::Current;
    Error readError;
    const QVariantMap metadata = PersistentStoreCoordinator::metadataForPersistentStore(dataFilePath, &readError);
    // Metadata that is empty without a read failure is foreign as well, and the error handed out
    // is then null. Callers must go by the returned version, not by whether an error was set.
    if (!readError.isNull() || metadata.isEmpty()) {
        setError(error, readError);
        return StoreVersion::Foreign;
    }
    const auto model = qvtAccountsObjectModel();
    const QVariantMap description = metadata.value(QString::fromLatin1(kStoreModelDescriptionKey)).toMap();
    if (description.isEmpty()) {
        // Written before stores described themselves: upgraded when opened.
        const QString identifier = metadata.value(QString::fromLatin1(kStoreModelVersionIdentifierKey)).toString();
        return identifier == QLatin1String(kQVTAccountsModelUndescribedVersion) ? StoreVersion::Older : StoreVersion::Foreign;
    }
    const QString identifier = description.value(QStringLiteral("versionIdentifier")).toString();
    if (identifier == model->versionIdentifier())
        return StoreVersion::Current;
    // The known earlier versions are tested before the name prefix, since an earlier identifier
    // that also carries the prefix would otherwise pass for a newer one. What remains is Newer
    // when it begins with the model's name and a dash, and Foreign when it does not.
    if (model->earlierVersionIdentifiers().contains(identifier))
        return StoreVersion::Older;
    return identifier.startsWith(QLatin1String(kQVTAccountsModelName) + QLatin1Char('-')) ? StoreVersion::Newer
                                                                                          : StoreVersion::Foreign;
}

// --- opening ---------------------------------------------------------------------

AccountsDocument *CVLDocumentController::openDocumentWithContentsOfURL(const QString &path, bool display, Error *error,
                                                                      const std::optional<QString> &password)
{
    const QString chosen = cleanAbsolute(path);
    // A data file chosen inside a package stands for its package.
    const bool inPackage = fileAtPathInPackage(chosen);
    // Choosing /d/Home.mirvo/data.mirvo opens the package /d/Home.mirvo, while the checks and
    // error messages below still work with the file that was chosen.
    const QString packagePath = inPackage ? QFileInfo(chosen).path() : chosen;

    // A document that is already open is answered before any check, so its store is neither
    // examined nor opened a second time. The password is not looked at in this case.
    if (AccountsDocument *open = documentForURL(packagePath)) {
        if (display)
            open->showWindows();
        return open;
    }

    if (Error refusal = refusalToOpen(chosen)) {
        setError(error, refusal);
        return nullptr;
    }
    // Asked after the refusals because refusalToOpen() lets files for conversion through with a
    // null error. `display` does not reach this road: the converted document is always shown.
    if (isFileForConversion(chosen))
        return openFileForConversion(chosen, error);

    auto *document = new AccountsDocument;
    Error readError;
    if (!document->readFromURL(packagePath, password, &readError)) {
        // Nothing was announced yet, so a failed read leaves no trace in the document list or the
        // recent documents.
        delete document;
        setError(error, QVTOpenFailure::forReadFailure(chosen, packagePath, readError));
        return nullptr;
    }
    // Listed before its windows appear, so that the focus change they cause finds the document
    // through documentOfWindow().
    addDocument(document);
    noteNewRecentDocumentURL(packagePath);
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
    return document;
}

// A null error means that opening may go on. The checks build on each other: the path can be
// reached, it is not for conversion, its data file exists and can be read, and only then is the
// store's version asked.
Error CVLDocumentController::refusalToOpen(const QString &path)
{
    const QString chosen = cleanAbsolute(path);
    switch (QVTOpenFailure::reach(chosen)) {
    case QVTOpenFailure::Reach::Missing:
        return QVTOpenFailure::notFound(chosen);
    case QVTOpenFailure::Reach::Denied:
        return QVTOpenFailure::notReadable(chosen);
    case QVTOpenFailure::Reach::Readable:
        break;
    }
    if (isFileForConversion(chosen))
        return {};
    // A data file chosen inside a package stands for its package.
    const bool inPackage = fileAtPathInPackage(chosen);
    // For a folder that holds no data file this is the folder itself, which the isFile() test
    // below turns away.
    const QString dataFile = inPackage ? chosen : dataFilePathForPackageAtPath(chosen);
    // Chooses the wording for a file that cannot be used: one that carries a document's name is
    // reported as damaged, another as not being a document.
    const bool named = QVTOpenFailure::carriesDocumentName(chosen);
    if (!QFileInfo(dataFile).isFile()) // a package without its store is one no longer whole
        return named ? QVTOpenFailure::damaged(chosen) : QVTOpenFailure::notADocument(chosen);
    if (QVTOpenFailure::reach(dataFile) == QVTOpenFailure::Reach::Denied)
        return QVTOpenFailure::notReadable(chosen);

    Error versionError;
    switch (storeVersionOfFileAtURL(dataFile, &versionError)) {
    case StoreVersion::Foreign:
        // (A store of an earlier version of the program went to the conversion above.)
        qCWarning(qvtfLogCategory).noquote() << "couldn't open" << chosen << ":" << versionError.domain()
                                             << versionError.code() << versionError.localizedDescription()
                                             << versionError.localizedFailureReason();
        // Told apart first, so that a read that failed for lack of disk space is not reported as a
        // damaged document.
        if (PersistentStoreCoordinator::isDiskFullError(versionError))
            return QVTOpenFailure::diskFull(chosen);
        return named ? QVTOpenFailure::damaged(chosen) : QVTOpenFailure::notADocument(chosen);
    case StoreVersion::Newer:
        // Never touched: opening it would let an older model write into it.
        return appError(QVTAppErrorNewerDocumentVersion,
                        qvtLocalizedString(QStringLiteral("This document was saved by a newer version of Mirvo.")),
                        qvtLocalizedString(QStringLiteral("Open “%1” with the version of Mirvo that saved it, or a later one."))
                            .arg(QFileInfo(inPackage ? QFileInfo(chosen).path() : chosen).completeBaseName()));
    case StoreVersion::Older:
        // Upgraded in place as the store opens; the original is kept in the package.
    case StoreVersion::Current:
        break;
    }
    return {};
}

bool CVLDocumentController::isFileForConversion(const QString &path)
{
    const QString chosen = cleanAbsolute(path);
    const QString dataFile = fileAtPathInPackage(chosen) ? chosen : dataFilePathForPackageAtPath(chosen);
    const QString suffix = QFileInfo(dataFile).suffix().toLower();
    // These two kinds are known by the suffix alone, without a look at whether the file exists;
    // refusalToOpen() and openFileForConversion() test that for themselves.
    if (suffix == QStringLiteral("qif") || suffix == QStringLiteral("mirvoxml"))
        return true;
    if (!QFileInfo(dataFile).isFile())
        return false;
    // Both errors are dropped, since refusalToOpen() reads the version again for its own message.
    // When the migration check has no answer, value_or(false) treats the file as not convertible.
    Error ignored;
    // Stores of our own builds, older or newer, are never converted: they open (or are refused) as they are.
    return storeVersionOfFileAtURL(dataFile, &ignored) == StoreVersion::Foreign
        && QVTStoreMigration::needToMigrateFileAtURL(dataFile, &ignored).value_or(false);
}

AccountsDocument *CVLDocumentController::openFileForConversion(const QString &path, Error *error)
{
    const QString chosen = cleanAbsolute(path);
    if (!QFileInfo::exists(chosen)) {
        setError(error, QVTOpenFailure::notFound(chosen));
        return nullptr;
    }
    // Without an assistant nothing could take the source file in, so this is refused before any
    // new package is made.
    if (!newDocumentAssistant()) {
        setError(error, appError(QVTAppErrorConversionUnavailable,
                                 qvtLocalizedString(QStringLiteral("“%1” can't be opened directly."))
                                     .arg(QFileInfo(chosen).fileName()),
                                 qvtLocalizedString(QStringLiteral(
                                     "Files of this kind are converted into a new document, which this version "
                                     "of Mirvo cannot do yet."))));
        return nullptr;
    }
    // A data file chosen inside a package stands for its package.
    const QString source = fileAtPathInPackage(chosen) ? QFileInfo(chosen).path() : chosen;
    // Shown in every case, because openUntitledDocument() uses the assistant only for a displayed
    // document, and the source path goes nowhere but to the assistant.
    return openUntitledDocument(true, source, error);
}

QString CVLDocumentController::untitledDocumentFolder() const
{
    // A folder that was set wins over the platform's documents folder, and the home folder stands
    // in where the platform names none. The folder need not exist yet: openUntitledDocument()
    // makes it.
    if (!m_untitledFolder.isEmpty())
        return m_untitledFolder;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents;
}

AccountsDocument *CVLDocumentController::openUntitledDocumentAndDisplay(bool display, Error *error)
{
    return openUntitledDocument(display, QString(), error);
}

AccountsDocument *CVLDocumentController::openUntitledDocument(bool display, const QString &openedFilePath, Error *error)
{
    const QDir folder(untitledDocumentFolder());
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        setError(error, appError(QVTAppErrorNotADocument,
                                 qvtLocalizedString(QStringLiteral("A new document can't be made in “%1”.")).arg(folder.path()),
                                 {}));
        return nullptr;
    }
    const QString base = qvtLocalizedString(QStringLiteral("My Finances"));
    // A document that is not displayed gets the standard contents at once, even when an assistant
    // is installed.
    const bool assisted = display && newDocumentAssistant();
    QString path;
    if (assisted) {
        // Where it goes is the assistant's choice: until then the document
        // lives in a private folder, so that every name stays free to choose.
        QTemporaryDir hidden(folder.filePath(QString::fromLatin1(kUntitledFolderPrefix) + QStringLiteral("XXXXXX")));
        if (!hidden.isValid()) {
            setError(error, appError(QVTAppErrorNotADocument,
                                     qvtLocalizedString(QStringLiteral("A new document can't be made in “%1”.")).arg(folder.path()),
                                     {}));
            return nullptr;
        }
        // Without this the folder would be deleted, with the package's place in it, as soon as
        // `hidden` goes out of scope at the end of this block.
        hidden.setAutoRemove(false);
        path = QDir(hidden.path()).filePath(base + QStringLiteral(".mirvo"));
    } else {
        path = folder.filePath(base + QStringLiteral(".mirvo"));
        // Takes the first free name: "My Finances.mirvo", then "My Finances 2.mirvo", then "My
        // Finances 3.mirvo".
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = folder.filePath(QStringLiteral("%1 %2.mirvo").arg(base).arg(n));
    }

    auto *document = new AccountsDocument;
    // An assisted document gets its contents from the assistant's choices.
    const auto fill = [&] {
        return assisted ? document->accountsPackage()->setupDefaultTransactionTypes(error)
                              && document->accountsPackage()->save(error)
                        : qvtSetupNewDocument(document->accountsPackage(), error);
    };
    // The package must be on disk before it is filled, so fill() runs only after a successful
    // write. On failure the document is deleted before its folder, which releases its hold on the
    // package first.
    if (!document->writeToURL(path, true, error) || !fill()) {
        const bool made = QFileInfo(path).isDir();
        delete document;
        if (made)
            QDir(path).removeRecursively(); // only what this call made
        // rmdir() removes only an empty folder, so the private folder stays if anything is left in
        // it.
        if (assisted)
            QDir().rmdir(QFileInfo(path).path());
        return nullptr;
    }
    // Done before addDocument() connects to the document, so setting the path cannot put an
    // untitled document among the recent ones. For an unassisted document the entry is made
    // explicitly below.
    document->setFileURL(path);
    document->finishOpening();
    if (assisted) {
        // Only the package the assistant's choices make counts as a recent
        // document, or as one to reopen: it is untitled before anyone hears of it.
        m_untitledPackages.insert(document, path);
        connect(document, &QObject::destroyed, this, [this, document] { m_untitledPackages.remove(document); });
    }
    addDocument(document);
    if (!assisted)
        noteNewRecentDocumentURL(path);
    // Without display the set-up does not end here: no starter reports are added and no prices are
    // fetched. With an assistant, the untitled mark outlasts this call and is lifted through
    // newDocumentSetupDidEnd().
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
        if (assisted)
            newDocumentAssistant()(document, openedFilePath);
        else
            newDocumentSetupDidEnd(document, true);
    }
    return document;
}

CVLDocumentController::NewDocumentAssistant &CVLDocumentController::newDocumentAssistant()
{
    // Handed out by reference so that the setter below can replace it; an empty function means
    // that there is no assistant.
    static NewDocumentAssistant assistant;
    return assistant;
}

void CVLDocumentController::setNewDocumentAssistant(NewDocumentAssistant assistant)
{
    newDocumentAssistant() = std::move(assistant);
}

void CVLDocumentController::newDocumentSetupDidEnd(AccountsDocument *document, bool done)
{
    if (!document)
        return;
    QVTMainAccountsWindowController *main = document->mainAccountsWindowController();
    // Leaves before anything is added or saved, since the package of an abandoned set-up is to be
    // removed.
    if (!done) {
        discardUntitledDocument(document);
        return;
    }
    // An unassisted document was never marked, so nothing is removed and no signal goes out for
    // it.
    if (m_untitledPackages.remove(document) > 0) // kept: it is the document now
        emit documentFileChanged(document);
    if (main) {
        // The set-up filled the document behind the window (an import on
        // a queue): the source list shows what it now holds.
        document->accountsPackage()->clearOrderedLists();
        main->reloadSourceList();
        main->selectPrimaryAccount(nullptr);
        main->selectReport(nullptr);
    }
    QVTAccountsPackage *package = document->accountsPackage();
    // Saved only when reports were really added. A failed save is shown to the person but does not
    // stop the price download below.
    if (package && addStarterReports(*package)) {
        mirvo::Error error;
        if (!document->saveDocument(&error))
            QVTUserInteraction::current().presentError(error, main ? main->window() : nullptr);
    }
    // The prices of the securities the document came with, fetched as the
    // menu command fetches them (its progress); nobody asked, so without a
    // quote address there is only a log line. A document without securities
    // asks for nothing.
    if (package && !package->orderedActiveSecurities().isEmpty())
        document->downloadSecurityPricesUnasked();
}

bool CVLDocumentController::addStarterReports(QVTAccountsPackage &package)
{
    QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(package);
    if (!reports)
        return false;
    // The pause lasts until the function returns, so the pending changes are processed inside it.
    // Processed later, the inserted reports could be registered as a step to undo.
    const mirvo::UndoRegistrationPause quiet(package.managedObjectContext()->undoManager());
    const bool added = !reports->insertStarterReports().isEmpty();
    package.managedObjectContext()->processPendingChanges();
    return added;
}

void CVLDocumentController::removeUntitledPackage(const QString &path)
{
    const QFileInfo package(path);
    if (!package.isDir())
        return;
    // What follows works from the path's text alone, so it still holds once the package is gone.
    QDir(path).removeRecursively();
    // The private folder it lived in, when it is one of ours and nothing else is in it.
    if (package.dir().dirName().startsWith(QLatin1String(kUntitledFolderPrefix)))
        QDir().rmdir(package.path());
}

void CVLDocumentController::discardUntitledDocument(AccountsDocument *document)
{
    if (!document)
        return;
    // take() lifts the mark whatever follows. The files go only while the document is still at the
    // path made for it; one that has moved elsewhere is closed and its files stay. The removal
    // waits for destroyed, which QObject's destructor emits after the document's own members, its
    // hold on the package among them, have been released.
    const QString made = m_untitledPackages.take(document);
    if (!made.isEmpty() && document->fileURL() == made) {
        // Removed once the document has let go of its store, and no recent
        // documents' entry leads to it.
        connect(document, &QObject::destroyed, this, [made] { removeUntitledPackage(made); });
        removeRecentDocumentURL(made);
    }
    if (QVTMainAccountsWindowController *main = document->mainAccountsWindowController())
        main->performClose();
    else
        document->close();
}

// --- closing ---------------------------------------------------------------------

void CVLDocumentController::closeAllDocuments(std::function<void(bool allClosed)> done)
{
    // The walk works on a copy of the list, because each close takes its document out of
    // m_documents.
    closeNext(m_documents, std::move(done));
}

void CVLDocumentController::closeNext(QList<AccountsDocument *> remaining, std::function<void(bool)> done)
{
    // A document may have closed while an earlier one was being asked. The pointers are only
    // compared here, so one whose object no longer exists is skipped without being used.
    while (!remaining.isEmpty() && !m_documents.contains(remaining.constFirst()))
        remaining.removeFirst();
    if (remaining.isEmpty()) {
        // False if a document was opened while the others were closing, even though each one asked
        // has agreed.
        done(m_documents.isEmpty());
        return;
    }
    AccountsDocument *document = remaining.takeFirst();
    QPointer<CVLDocumentController> self(this);
    // The answer may come much later, after a sheet or a sync, so the rest of the list and `done`
    // are captured by value. If the controller is gone by then, the walk ends and `done` is not
    // called.
    document->canCloseDocument([self, remaining, done](AccountsDocument *doc, bool shouldClose) {
        if (!self)
            return;
        // The first refusal ends the walk: documents closed before it stay closed, and the
        // remaining ones are not asked.
        if (!shouldClose) {
            done(false);
            return;
        }
        // A yes only permits the close, so it is carried out here, before the next document is
        // asked.
        doc->close();
        self->closeNext(remaining, done);
    });
}
