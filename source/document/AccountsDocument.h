#pragma once

#include "QVTPasswordSheets.h"
#include "QVTResponder.h"
#include "core/Error.h"
#include "notifications/ObserverToken.h"
#include "primary/QVTAccountsPackage.h"
#include "securities/QVTCurrencyExchangeRateUpdater.h"
#include "securities/QVTSecurityQuoteUpdater.h"
#include "QVTQuoteDownloads.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QVTPrimaryAccount;
class QVTLineItem; // -- check printing
class QVTSecurity;
class AdjustBalanceController;
class QVTAccountManagerWindowController;
class TaxItemsController;
class QVTMainAccountsWindowController;
class QVTWindowController;
class QFileSystemWatcher;

namespace mirvo {
class UndoManager;
}

inline constexpr auto QVTAppErrorDomain = "QVTAppErrorDomain";
enum QVTAppErrorCode {
    QVTAppErrorOpeningLastDocument = 100,
    QVTAppErrorNewerDocumentVersion = 101,
    QVTAppErrorConversionUnavailable = 102,
    QVTAppErrorNotADocument = 103,
    QVTAppErrorDamagedDocument = 104,
    QVTAppErrorNotReadable = 105,
    QVTAppErrorDiskFull = 106,
};

// One open document package: its main accounts package with the feature
// packages, its windows, and its life: reading (with the password road),
// saving after every change, and the close sequence that commits every
// window's editing, asks the save question and may sync before it goes.
class AccountsDocument : public QObject,
                         public QVTResponder,
                         public QVTAccountsPackageDelegate,
                         public QVTEnterPasswordWindowControllerProtocol
{
    Q_OBJECT

public:
    enum ChangeType { ChangeDone, ChangeCleared };
    // Answers a close request: whether the requester may close the document.
    using CloseAnswer = std::function<void(AccountsDocument *document, bool shouldClose)>;

    explicit AccountsDocument(QObject *parent = nullptr);
    ~AccountsDocument() override;

    // The open document whose main context is the given one.
    static AccountsDocument *documentWithManagedObjectContext(const mirvo::ManagedObjectContext *context);

    // Made on first use, with the eleven feature packages in their order.
    QVTAccountsPackage *accountsPackage();
    std::shared_ptr<QVTAccountsPackage> sharedAccountsPackage();
    mirvo::ManagedObjectContext *managedObjectContext();
    // Whether the store is open (not while a password is awaited).
    bool isLoaded() const;
    // Whether it is open to be read only, and why. Every change to it asks
    // at once: the person saves a copy, which the window goes on with, or
    // the change is taken back. What only shows it another way is kept
    // for the session.
    bool isReadOnly() const;
    QVTReadOnlyCause readOnlyCause() const;
    // The account manager sheet on the document window (a new one each time).
    // It and the two below are the features' (see QVTDocumentFeatures):
    // none where they are not registered.
    QVTAccountManagerWindowController *showAccountManagerWindow();
    // The balance adjustment of the selected account, and the tax-codes
    // window; each made on first use and kept while the document is open.
    AdjustBalanceController *adjustBalance();
    TaxItemsController *showTaxItemsWindow();
    // Asks "Delete Loan?" on the document window; confirmed, the selected
    // account's loan terms and their payment template go as one undoable
    // "Delete Loan". The account stays.
    void deleteLoan();
    // The accounts of the selected transactions (each once), or else the
    // selected account: what Include in Total turns.
    QList<QVTPrimaryAccount *> accountsForIncludeInTotal() const;
    // Each of them counts in the totals again when it did not, and stops
    // counting when it did.
    void toggleIncludeInTotal();
    // Payee memory offers rules again for the payees the import review was
    // told to leave alone.
    void resetExcludedPayees();

    QString fileURL() const { return m_fileURL; }
    void setFileURL(const QString &path);
    QString packagePath() const { return m_fileURL; }
    QString displayName() const;
    QString pathForImagesDirectoryInPackage() const;
    QString syncedDevicesRootDirectoryPath();
    QDateTime fileModificationDate() const { return m_fileModificationDate; }

    // Reading: a password-protected package opens its window without data
    // and asks for the password; other failures come back as errors.
    bool readFromURL(const QString &path, mirvo::Error *error);
    // Reads with a password already known (a document just converted from
    // one that kept it); a wrong one takes the road of the password sheet.
    bool readFromURL(const QString &path, const std::optional<QString> &password, mirvo::Error *error);
    // Writes the package at the path; the first write of a new package
    // restarts the sync service so that it advertises the document.
    bool writeToURL(const QString &path, bool firstWrite, mirvo::Error *error);
    // Saves to the document's own file: File > Save and the close's Save.
    // A document whose folder went away while it was open asks for a new
    // place in the save panel first, as a new document's first Save does;
    // false with no error when the person cancels it.
    bool saveDocument(mirvo::Error *error);
    // Whether the document's folder was deleted, unmounted or made
    // unwritable while it was open: it then goes on in a private folder of
    // its own, every view showing what it holds, until a Save gives it a new
    // place. The path it had.
    bool hasLostItsPlace() const { return !m_lostPath.isEmpty(); }
    // Writes what the document holds where it is now, asking nothing (its
    // private folder while it has lost its place): the autosave's save.
    bool saveInPlace(mirvo::Error *error);
    QString lostPath() const { return m_lostPath; }

    void updateChangeCount(ChangeType change);
    // Processes pending changes and empties the undo stack, so that nothing
    // done while opening or setting up can be undone or asks to be saved.
    void finishOpening();
    // Counted changes, or changes the context holds that no pass has counted yet.
    bool isDocumentEdited() const;
    int saveCount() const { return m_saveCount; }

    // Windows.
    void makeWindowControllers();
    void addWindowController(QVTWindowController *controller);
    void removeWindowController(QVTWindowController *controller);
    QList<QVTWindowController *> windowControllers() const;
    QVTMainAccountsWindowController *mainAccountsWindowController() const;
    QWidget *windowForSheet() const;
    void showWindows();
    // The window controllers in close order, the main window last.
    QVTWindowController *nextWindowControllerToCloseAfter(QVTWindowController *controller) const;

    // Closing.
    void canCloseDocument(CloseAnswer answer);
    // Asked first whenever the document is to close, by a window of a
    // feature above that holds what closing drops (the import window's
    // waiting items); `done` is told false to keep the document open.
    using CloseQuestion = std::function<void(std::function<void(bool mayClose)> done)>;
    void setCloseQuestion(CloseQuestion question) { m_closeQuestion = std::move(question); }
    // Where the sync and cloud work resumes a close once it has ended.
    void checkForBackupOnClose();
    void close();
    bool isClosed() const { return m_closed; }

    bool migrating() const { return m_migrating; }
    void setMigrating(bool migrating) { m_migrating = migrating; }
    bool closeAfterSyncing() const { return m_closeAfterSyncing; }
    void setCloseAfterSyncing(bool close) { m_closeAfterSyncing = close; }

    // Open-time steps.
    void runDatabaseFixupIfNeeded();
    void startSyncService();
    void syncDevices();
    bool isSyncing() const { return m_syncing; }
    // Posts the due schedules without a reminder; those with one are left
    // for the confirmation sheet, shown at once on the document's window.
    void checkScheduledTransactions();
    void createBackup();
    // -- schedule confirmation: "showScheduledTransactionsConfirmationWindow:"
    // shows a sheet of the transaction-template feature, a layer above; the
    // feature installs it.
    static void setShowScheduledTransactionsConfirmationHandler(std::function<void(AccountsDocument *document)> handler);
    void showScheduledTransactionsConfirmationWindow();

    // The account whose content the main window shows, or none.
    QVTPrimaryAccount *selectedAccount() const;

    // Downloads.
    QVTCurrencyExchangeRateUpdater *currencyExchangeRateUpdater();
    // Asks for the rate of every ordered pair of the active currencies.
    void updateCurrencyExchangeRates();
    // Whether the document keeps more than one currency, as last counted.
    bool hasMultipleCurrencies() const { return m_hasMultipleCurrencies; }
    void updateHasMultipleCurrencies();
    // -- currencies window: "showCurrenciesWindow:" opens a window of the
    // securities feature, a layer above; the feature installs it.
    static void setShowCurrenciesWindowHandler(std::function<void(AccountsDocument *document)> handler);
    QVTSecurityQuoteUpdater *historicalStockQuoteUpdater();
    // Quotes of the securities that have an id, the progress shown.
    void downloadSecurities(const QList<QVTSecurity *> &securities);
    // Every active security's quotes.
    void downloadSecurityPrices();
    // The same, asked by nobody (the end of a new document's set-up):
    // without a quote address it only logs, since the person asked for no
    // download and is told where the address is set when they do.
    void downloadSecurityPricesUnasked();

    // Passwords.
    void runPasswordDialog();
    bool enterPasswordWindowControllerIsPasswordValid(QVTEnterPasswordWindowController *controller,
                                                      const QString &password) override;
    QVTEnterPasswordWindowController *passwordSheet() const { return m_passwordSheet; }

    // -- import settings: "showImportAttributes:" opens a sheet of the import
    // feature, a layer above; the feature installs what the command does.
    static void setShowImportAttributesHandler(std::function<void(AccountsDocument *document)> handler);

    // -- check printing: "printCheck:" and "showCheckPrintingSetupWindow:"
    // run the check printing window of the feature a layer above, which
    // installs them; the document keeps that window's controller.
    struct CheckPrintingHandlers {
        std::function<void(AccountsDocument *document)> printCheck;
        std::function<void(AccountsDocument *document)> showCheckPrintingSetupWindow;
    };
    static void setCheckPrintingHandlers(CheckPrintingHandlers handlers);
    QObject *checkPrintingSetupController() const { return m_checkPrintingSetupController; }
    void setCheckPrintingSetupController(QObject *controller) { m_checkPrintingSetupController = controller; }
    // The line items selected in the shown register, in their order.
    QList<QVTLineItem *> selectedLineItems() const;

    // Responder chain: the document's own commands.
    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    // Undo and Redo name the step they take back or make again.
    void updateItemForAction(const QString &action, QAction *item) override;
    std::optional<bool> stateForAction(const QString &action) const override;
    void performAction(const QString &action, QObject *sender) override;
    QVTResponder *nextResponder() const override;

    void accountsPackageDidSave(QVTAccountsPackage *package) override;
    // Asks whether to save a copy of a document open to be read.
    bool accountsPackageMayWriteChange(QVTAccountsPackage *package, mirvo::Error *error) override;
    void accountsPackageDidMove(QVTAccountsPackage *package) override;
    bool accountsPackageLostItsFolder(QVTAccountsPackage *package, const mirvo::Error &loss) override;

    // -- import entry points: the responder of the import commands, between
    // the document and the application, made per document by the factory
    // the application sets (none: the chain goes straight on).
    using ImportResponderFactory = std::function<std::unique_ptr<QVTResponder>(AccountsDocument *document)>;
    static void setImportResponderFactory(ImportResponderFactory factory);
    QVTResponder *importResponder();

    // -- online banking: the responder of the set-up, switch-off and
    // download commands, before the import commands in the chain, made per
    // document by the factory the application sets.
    static void setOnlineBankingResponderFactory(ImportResponderFactory factory);
    QVTResponder *onlineBankingResponder();

signals:
    void syncServiceStarted();
    void deviceSyncStarted();
    void deviceSyncFinished();
    void scheduledTransactionsChecked();
    void passwordSheetShown(QVTEnterPasswordWindowController *sheet);
    // The person cancelled the password sheet: the document closes.
    void passwordDeclined(AccountsDocument *document);
    void documentWillClose(AccountsDocument *document);
    void fileURLChanged();
    // The document went on at a new place: its folder was moved or renamed,
    // or a Save gave a document whose folder was lost a new one.
    void fileMoved(const QString &from, const QString &to);

private:
    // The main context's, while the store is open.
    mirvo::UndoManager *documentUndoManager() const;

    struct CloseRequest
    {
        CloseAnswer answer;
    };

    void runOpenTimeSteps(bool afterPassword);
    // The one sentence that a document opened for reading cannot be saved.
    void tellReadOnly();
    // A new place in the person's documents, named after the document.
    QString proposedCopyPath() const;
    // Writes the whole document at `path` and goes on with it there.
    bool saveACopy(const QString &path, mirvo::Error *error);
    // Writes the whole document at `path` (a package there is replaced only
    // once the new one is whole) and goes on with it there: its title, its
    // recent entry and its folder's watch follow.
    bool writeAndGoOnAt(QString path, mirvo::Error *error);
    void qvtfAutosaveDocument();
    bool saveInANewPlace(mirvo::Error *error);
    // Asks the package where its folder is, when the folder changed on disk.
    void watchFolder();
    void noticeTheFolder();
    void updateFileModificationDate();
    void observeContext();
    void passwordWindowControllerDidEnd(QVTEnterPasswordWindowController *sheet, bool success);

    void commitWindowsBeforeClose(CloseAnswer answer);
    void windowControllerDidCommitEditing(QVTWindowController *controller, bool committed,
                                          std::shared_ptr<CloseRequest> request);
    void documentWindowsDidCommitEditing(bool committed, std::shared_ptr<CloseRequest> request);
    void documentShouldClose(bool shouldClose);
    void checkForSyncOnClose();
    void prepareForClose();
    void answerPendingCloseRequest(bool shouldClose);
    QVTExchangeRateDownload &exchangeRateDownload();
    QVTSecurityPriceDownload &securityPriceDownload();
    // False, with the sentence, when no quote address is set.
    bool startSecurityPriceDownload(const QList<QVTSecurity *> &securities, QString *refusal);

    std::shared_ptr<QVTAccountsPackage> m_package;
    std::unique_ptr<QVTResponder> m_importResponder; // -- import entry points
    std::unique_ptr<QVTResponder> m_onlineBankingResponder; // -- online banking
    std::unique_ptr<QVTExchangeRateDownload> m_exchangeRateDownload;
    std::unique_ptr<QVTSecurityPriceDownload> m_securityPriceDownload;
    QString m_fileURL;
    QString m_lostPath;
    QString m_privateFolder;
    bool m_changedSinceLoss = false;
    std::unique_ptr<QFileSystemWatcher> m_folderWatch;
    QDateTime m_fileModificationDate;
    QList<QVTWindowController *> m_windowControllers;
    std::shared_ptr<CloseRequest> m_pendingClose;
    CloseQuestion m_closeQuestion;
    QPointer<QVTEnterPasswordWindowController> m_passwordSheet;
    mirvo::ObserverToken m_contextObserver;
    int m_changeCount = 0;
    int m_saveCount = 0;
    bool m_migrating = false;
    bool m_closeAfterSyncing = false;
    bool m_syncing = false;
    bool m_syncServiceRunning = false;
    bool m_opening = false;
    bool m_closed = false;
    bool m_askingToWrite = false;
    bool m_hasMultipleCurrencies = false;
    QPointer<QObject> m_checkPrintingSetupController; // -- check printing
};
