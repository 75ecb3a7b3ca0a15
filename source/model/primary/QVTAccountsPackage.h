#pragma once

#include "calendar/Calendar.h"
#include "core/Error.h"
#include "notifications/NotificationCenter.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"
#include "store/PersistentStoreCoordinator.h"

#include <QDateTime>
#include <QHash>
#include <QTemporaryDir>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QVTFeaturePackage;
class QVTTransactionType;
class QVTTransaction;
class QVTStatement;
class QVTPrimaryAccount;
class QVTAccountsPackage;
class QVTAccount;
class QThread;
class QVTCategory;
class QVTCurrency;
class QVTGroupAccount;
class QVTLineItem;
class QVTPrimaryAccount;
class QVTSecurity;
class QVTSmartAccount;
class QVTTransaction;

inline constexpr auto QVTAccountsPackageDidLoad = "QVTAccountsPackageDidLoad";
inline constexpr auto QVTAccountsPackageDidChange = "QVTAccountsPackageDidChange";
inline constexpr auto QVTAccountsPackageDidSave = "QVTAccountsPackageDidSave";
inline constexpr auto QVTUseHiddenAccountsInCalculationsDidChangeNotification =
    "QVTUseHiddenAccountsInCalculationsDidChangeNotification";
inline constexpr auto QVTSmartAccountsUseHiddenAccountsDidChangeNotification =
    "QVTSmartAccountsUseHiddenAccountsDidChangeNotification";

inline constexpr auto QVTUseHiddenAccountsInCalculations = "QVTUseHiddenAccountsInCalculations";
inline constexpr auto QVTSmartAccountsUseHiddenAccounts = "QVTSmartAccountsUseHiddenAccounts";
inline constexpr auto kQVTPasswordHashSettingsKey = "passwordHash";

inline constexpr auto kQVTAccountsDataFileName = "accountsData.mirvo";
inline constexpr auto kQVTSettingsFileName = "settings.data";

// Failures of the package folder itself (as opposed to the store's own
// errors and the model errors).
inline constexpr auto kQVTAccountsPackageErrorDomain = "QVTAccountsPackageErrorDomain";
enum QVTAccountsPackageErrorCode {
    QVTAccountsPackageNoStore = 1,          // the folder holds no store file
    QVTAccountsPackageSettingsUnreadable = 2, // "settings.data" exists but cannot be decoded
    QVTAccountsPackageFolderError = 3,      // the folder cannot be made, copied or read
    QVTAccountsPackageSettingsWriteFailed = 4,
    QVTAccountsPackagePasswordDigestFailed = 5,
    QVTAccountsPackageReadOnly = 6,          // the folder, or the store in it, cannot be written
    QVTAccountsPackageChangeTakenBack = 7,   // asked, the person took the change back: nothing to show
    QVTAccountsPackageFolderGone = 8,        // the folder was deleted, or its disk went, while open
    QVTAccountsPackageFolderNotWritable = 9, // the folder (or the store) can no longer be written
};

// Why a document is open to be read only: what keeps it from being written.
enum class QVTReadOnlyCause {
    None,      // it may be written
    Folder,    // its folder is not the person's to write
    StoreFile, // its folder is, the store file in it is not
    DiskFull,  // the disk it is on has no room left
};

// On the error of a failed save: the package it was writing (QString).
inline constexpr auto kQVTAccountsPackageSavedPathKey = "QVTAccountsPackageSavedPath";

// Of copying, transport and calculations.
class QVTAccount;
class QVTCategory;
class QVTCurrency;
class QVTDehydratedAccount;
class QVTDehydratedTransaction;
class QVTLineItem;
class QVTMissingExchangeRates;
class QVTSecurity;

// The document setting that names the display currency by its code.
inline constexpr auto QVTBaseCurrencyCodeKey = "QVTBaseCurrencyCodeKey";
// The pasteboard types under which the id lists travel.
inline constexpr auto kQVTLineItemIDsPboardType = "QVTLineItemIDsPboardType";
inline constexpr auto kCategoryIdPasteBoardType = "CategoryIdPasteBoardType";

// What a change of a document open to be read answers: the one sentence
// that names the document and the cause, wherever it is shown.
mirvo::Error qvtMakeErrorCannotWritePackageAtURL(const QString &packagePath, QVTReadOnlyCause cause);
// What a save answers once the person was asked and took the change back:
// there is nothing more to say.
mirvo::Error qvtMakeErrorChangeTakenBack();
bool qvtIsChangeTakenBack(const mirvo::Error &error);
// What a save meets when the folder of an open document no longer exists
// (`gone`), or can no longer be written: the failure of a save, naming the package.
mirvo::Error qvtMakeErrorPackageFolderLost(const QString &packagePath, bool gone);

// The document's delegate: told after every save that wrote something and
// after a group folder was made.
class QVTAccountsPackageDelegate
{
public:
    virtual ~QVTAccountsPackageDelegate() = default;
    virtual void accountsPackageDidSave(QVTAccountsPackage *package) = 0;
    // A save of `package` (the main package, or a scratch pad or background
    // copy of it) has a change to write while the document is open to be
    // read. Answers true once the document may be written (the person saved
    // it as a copy, which it now is); false with the error the save answers.
    virtual bool accountsPackageMayWriteChange(QVTAccountsPackage * /*package*/, mirvo::Error * /*error*/) { return false; }
    // The folder was moved or renamed while open; the package follows it
    // (its packageURL is the new place).
    virtual void accountsPackageDidMove(QVTAccountsPackage *) { }
    // The folder no longer exists, or can no longer be written (`loss`
    // says which). True once the package goes on in a folder of the
    // delegate's choosing (continueInFolder); false leaves it where it is,
    // and its save fails with `loss`.
    virtual bool accountsPackageLostItsFolder(QVTAccountsPackage *, const mirvo::Error &) { return false; }
};

// The facade over one document's object context: the package folder on
// disk (store, settings, group folders), opening with the password, saving
// and its announcements, the document settings, the scratch-pad and
// background copies, and the feature-package registry.
//
// Packages are shared objects (made by the factories below) and are always
// destroyed on the main thread; a child holds its main package.
class QVTAccountsPackage : public std::enable_shared_from_this<QVTAccountsPackage>
{
public:
    enum PackageType : qint32 { Background = -1, Main = 0, ScratchPad = 1 };

    // A package of the type, in the package table, without a context yet.
    static std::shared_ptr<QVTAccountsPackage> initWithPackageType(qint32 packageType);
    // A main package with a new coordinator and context for the model.
    static std::shared_ptr<QVTAccountsPackage> initWithModel(std::shared_ptr<const mirvo::ObjectModel> model);
    ~QVTAccountsPackage();
    QVTAccountsPackage(const QVTAccountsPackage &) = delete;
    QVTAccountsPackage &operator=(const QVTAccountsPackage &) = delete;

    // The process-wide table of live packages, in creation order.
    static QList<QVTAccountsPackage *> allAccountPackages();
    static void addAccountPackageToLookupTable(QVTAccountsPackage *package);
    static void removeAccountPackageFromLookupTable(QVTAccountsPackage *package);
    static QVTAccountsPackage *accountPackageForManagedObjectContext(const mirvo::ManagedObjectContext *context);
    static void removeAccountPackageFromNotificationObservers(QVTAccountsPackage *package);

    // The store of a package folder: "accountsData.mirvo" when it is a
    // regular file, else the first regular file (byte-wise name order)
    // whose extension is exactly "mirvo"; empty when there is none.
    static QString accountsDataURLPathForPackageAtPath(const QString &path);
    static QString settingsURLPathForPackageAtPath(const QString &path);

    qint32 packageType() const { return m_packageType; }
    // The main package at the root of a child's chain; itself for a main package.
    QVTAccountsPackage *mainAccountsPackage();
    QVTAccountsPackageDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTAccountsPackageDelegate *delegate) { m_delegate = delegate; }

    mirvo::ManagedObjectContext *managedObjectContext() const { return m_context.get(); }
    void setManagedObjectContext(std::unique_ptr<mirvo::ManagedObjectContext> context);

    // The folder, as a clean absolute path; empty until read or written.
    QString packageURL() const;
    // Follows the document to a new place; the store moves with it.
    void setPackageURL(const QString &path);

    // Opening. No password (nullopt) is not the empty password.
    bool readFromURL(const QString &path, const std::optional<QString> &password, mirvo::Error *error);
    // Reads the package at `path` whose plain store the context has open
    // already (a conversion's, which that context wrote), keeping the
    // objects the context holds instead of loading them again.
    bool readFromURLWithOpenStore(const QString &path, mirvo::Error *error);
    bool writeToURL(const QString &path, mirvo::Error *error);
    // In a document open to be read, a change is written only where the
    // store can be written again now, or once the main package's delegate
    // answers that it may (see accountsPackageMayWriteChange); otherwise
    // the save fails with that answer's error and writes nothing. What only
    // shows the document another way (the settings) is kept for the session.
    bool save(mirvo::Error *error);
    // Whether the document is open to be read only, and why (the main
    // package's answer, for every copy of it).
    bool isReadOnly() const { return readOnlyCause() != QVTReadOnlyCause::None; }
    QVTReadOnlyCause readOnlyCause() const;
    // Opens what is read to be read only, for `cause` (an open that found
    // the store cannot take a write, whatever it reads).
    void setReadOnly(QVTReadOnlyCause cause);
    // The change of every object since the last save goes: the objects,
    // and the registers of their accounts, take the saved values, Undo is
    // emptied and the totals are counted anew from the saved document.
    void discardUnsavedChanges();
    // Where the main package's folder is now, asked before each save and
    // each new child: still here; moved or renamed, and followed; or lost
    // (deleted, unmounted, no longer writable), and gone on elsewhere when
    // the delegate took it there (Followed), or not (Lost, with `loss`).
    // A package opened for reading only, or asked on another thread than
    // its own, is Here.
    enum class FolderState { Here, Followed, Lost };
    FolderState followFolder(mirvo::Error *loss);
    // Goes on in the new folder `path`: what can still be read of the old
    // folder is copied into it, the store is copied through its open
    // connections (which then use the copy), and the settings are written
    // there with the next save. The old folder is left as it is.
    bool continueInFolder(const QString &path, mirvo::Error *error);
    void notifyAccountsPackageSaved();

    // Group folders inside the package. Names are reduced to one plain
    // path component, so nothing outside the group folder is reached.
    bool fileNameExistsInGroup(const QString &fileName, const QString &group) const;
    // The file's path in the group folder, or the folder's own with a null name.
    QString packageURLForFileName(const QString &fileName, const QString &group, bool createGroup);
    bool deleteFileNameFromGroup(const QString &fileName, const QString &group, mirvo::Error *error);

    // Settings, loaded on first use. A settings file that cannot be decoded
    // leaves them empty and marks them unreadable: they are then never written.
    const QVariantMap &settings();
    bool settingsUnreadable() const { return m_settingsUnreadable; }
    const mirvo::Error &settingsError() const { return m_settingsError; }
    QVariant settingsObjectForKey(const QString &key);
    void setSettingsObject(const QVariant &value, const QString &key);
    void removeSettingsObjectForKey(const QString &key);
    void markSettingsDirty() { m_dirtySettings = true; }
    bool dirtySettings() const { return m_dirtySettings; }

    bool useHiddenAccountsInCalculations();
    void setUseHiddenAccountsInCalculations(bool use);
    bool smartAccountUseHiddenAccounts();
    void setSmartAccountUseHiddenAccounts(bool use);

    // nullopt removes the password; an empty text protects the document.
    // A password encrypts the store (written anew into a copy that takes its
    // place), seals the settings and every other file of the package, and
    // removes what would keep the old form (copies kept by upgrades); a
    // change writes all of it anew under the new password, and removing it
    // writes it all plain. The settings are written at once.
    bool setPassword(const std::optional<QString> &password, mirvo::Error *error = nullptr);
    bool hasPassword();
    // The key of a protected document's store once read or protected; null otherwise.
    const mirvo::StoreKey *storeKey() const { return m_storeKey ? &*m_storeKey : nullptr; }
    // The key its settings and other files are sealed with: random, kept
    // in the encrypted store, so a change of the password rewrites the
    // store alone and a package is never caught between two passwords.
    const mirvo::StoreKey *filesKey() const { return m_filesKey ? &*m_filesKey : nullptr; }
    // A file of the package (an attachment, a picture) read or written in
    // the document's form: sealed with its key when it has a password.
    std::optional<QByteArray> contentsOfPackageFile(const QString &path) const;
    bool writePackageFile(const QString &path, const QByteArray &bytes, mirvo::Error *error) const;
    // The path a reader that takes a file name reads the package file at
    // `path` from: the file itself while it is plain; for a sealed one, its
    // contents opened into a folder of this process's own (in the user's
    // runtime folder, which a desktop session keeps in memory), removed
    // with the package. Empty when the file cannot be opened.
    QString readablePathForPackageFile(const QString &path) const;
    bool validPassword(const std::optional<QString> &password);
    QByteArray passwordHash();

    const mirvo::Calendar &packageCalendar();

    void objectDidBeginEditing(const void *editor);
    void objectDidEndEditing(const void *editor);

    // This package's lock, then its store coordinator's, held together for a
    // job that no store change or new child package may interleave with (a
    // document's save). Always in this order, the order the package's own
    // methods take them in: the other order deadlocks with a child package
    // being made on a background thread.
    struct StoreLock
    {
        std::unique_lock<std::recursive_mutex> package;
        std::unique_lock<mirvo::PersistentStoreCoordinator> store;
    };
    [[nodiscard]] StoreLock lockStore();

    // Children (scratch pads for the main thread, background packages for
    // the thread that makes them).
    std::shared_ptr<QVTAccountsPackage> makeScratchPadAccountsPackage();
    std::shared_ptr<QVTAccountsPackage> makeBackgroundAccountsPackage();
    void makeFeaturesForPackage(QVTAccountsPackage *child);
    void observedContextChanged(const mirvo::Notification &didSave);
    void observedPackageSaved(const mirvo::Notification &didSave);

    // Feature registry.
    void addFeaturePackage(const std::shared_ptr<QVTFeaturePackage> &feature);
    void removeFeaturePackage(QVTFeaturePackage *feature);
    std::shared_ptr<QVTFeaturePackage> featurePackageWithFeatureIdentifier(const QString &identifier) const;
    std::vector<std::shared_ptr<QVTFeaturePackage>> allFeaturePackages() const;
    QVTFeaturePackage *mobileSyncFeaturePackage() const;
    QVTFeaturePackage *websiteInfoPackage() const;
    QVTFeaturePackage *securityFeaturePackage() const;
    QVTFeaturePackage *currencyFeaturePackage() const;
    QVTFeaturePackage *reportsFeaturePackage() const;
    QVTFeaturePackage *loanFeaturePackage() const;
    QVTFeaturePackage *budgetFeaturePackage() const;
    QVTFeaturePackage *transactionTemplateFeaturePackage() const;
    QVTFeaturePackage *calculationPackage() const;

    // Change handling: any change of the context drops every cached list,
    // then QVTAccountsPackageDidChange is posted.
    void objectsInContextChanged(const mirvo::Notification *notification);
    void clearOrderedActiveTopLevelPrimaryAccounts() { clearList(CachedList::ActiveTopLevelPrimaryAccounts); }
    void clearOrderedActiveTopLevelCategories() { clearList(CachedList::ActiveTopLevelCategories); }
    void clearOrderedActiveDestinationAccounts() { clearList(CachedList::ActiveDestinationAccounts); }
    void clearOrderedAllDestinationAccounts() { clearList(CachedList::AllDestinationAccounts); }
    void clearOrderedActiveSourceAccounts() { clearList(CachedList::ActiveSourceAccounts); }
    void clearOrderedAllSourceAccounts() { clearList(CachedList::AllSourceAccounts); }
    void clearOrderedUncategoirzedLineItems() { clearList(CachedList::UncategorizedLineItems); }
    void clearOrderedActiveCurrencies() { clearList(CachedList::ActiveCurrencies); }
    void clearOrderedActiveSecurities() { clearList(CachedList::ActiveSecurities); }
    // Every cached list, for contents that changed behind the context's
    // notifications (another context's work merged in one piece).
    void clearOrderedLists()
    {
        for (int list = 0; list < int(CachedList::Count); ++list)
            clearList(CachedList(list));
    }

    QList<mirvo::ManagedObject *> orderedActiveCurrencies();

    // The cached ordered lists, each built on first request after a change.
    QList<QVTPrimaryAccount *> orderedActiveTopLevelPrimaryAccounts();
    // Hidden categories included.
    QList<QVTCategory *> orderedActiveTopLevelCategories();
    // Every category in tree order, then the active (or all) source accounts.
    QList<QVTAccount *> orderedActiveDestinationAccounts();
    QList<QVTAccount *> orderedAllDestinationAccounts();
    QList<QVTPrimaryAccount *> orderedActiveSourceAccounts();
    QList<QVTPrimaryAccount *> orderedAllSourceAccounts();
    QList<QVTLineItem *> orderedUncategoirzedLineItems();
    QList<QVTSecurity *> orderedActiveSecurities();
    // Appends the category's descendants, each parent before its children.
    void addChildrenForCategory(QVTCategory *category, QList<QVTAccount *> &array) const;
    // Told the list's name whenever a cached list is dropped, so a bound
    // view asks again.
    using ListChangeHandler = std::function<void(const QString &listName)>;
    [[nodiscard]] int addListObserver(ListChangeHandler handler);
    void removeListObserver(int observer);

    // Fetched afresh on every call.
    QList<QVTSmartAccount *> orderedActiveSmartAccounts();
    QList<QVTGroupAccount *> orderedActiveGroupAccounts();
    QList<QVTGroupAccount *> orderedAllGroupAccounts();

    // Lookups; null when nothing matches.
    QVTPrimaryAccount *primaryAccountForId(const QString &uniqueID);
    QVTCategory *categoryForId(const QString &uniqueID);
    QVTTransaction *transactionForId(const QString &uniqueID);
    QVTCurrency *currencyForId(const QString &uniqueID);
    QVTSecurity *securityForId(const QString &uniqueID);
    QVTPrimaryAccount *primaryAccountForName(const QString &name);
    QVTCategory *categoryForFullName(const QString &fullName);
    QVTCategory *categoryForName(const QString &name, QVTCategory *parent);
    QVTCurrency *currencyForCurrencyCode(const QString &code);
    QVTSecurity *securityWithSymbol(const QString &symbol);
    QVTSecurity *securityWithName(const QString &name);
    // Typed text: "•Name", a plain source-account name or a category's full
    // name, case, diacritics and width ignored; hidden source accounts never match.
    QVTAccount *accountForFullyQualifiedDisplayName(const QString &text);

    // The currency of the user's locale, inserted when create is YES and
    // there is none ("<name> 1", "<name> 2"... while the name is taken).
    QVTCurrency *defaultCurrencyCreate(bool create);

    // Inserts: the entity's validation first; null with the error on failure.
    QVTPrimaryAccount *insertNewPrimaryAccount(const QString &name, qint32 type, QVTCurrency *currency,
                                               mirvo::Error *error);
    QVTCategory *insertNewCategoryWithFullName(const QString &fullName, bool debit, bool intermediate,
                                               mirvo::Error *error);
    QVTCategory *insertNewCategory(const QString &name, QVTCategory *parent, mirvo::Error *error);
    QVTGroupAccount *insertNewGroupAccount(const QString &name, mirvo::Error *error);
    QVTSmartAccount *insertNewSmartAccount(const QString &name, const mirvo::Predicate &lineItemPredicate,
                                           mirvo::Error *error);
    QVTCurrency *insertNewCurrency(const QString &code, const QString &name, const QString &symbol, mirvo::Error *error);
    QVTSecurity *insertNewSecurity(const QString &name, const QString &symbol, QVTCurrency *currency,
                                   mirvo::Error *error);

    // Deletes. The features hear the matching willDelete hook first. Line
    // items of a deleted account or category stay, uncategorised, with
    // their amounts; their transactions stay.
    bool deletePrimaryAccount(QVTPrimaryAccount *account, mirvo::Error *error = nullptr);
    // Children are deleted too, or moved to the top level (renamed there
    // when their name is taken).
    bool deleteCategory(QVTCategory *category, bool deleteChildren, mirvo::Error *error = nullptr);
    // Members are deleted too, or take the group's place in their order.
    bool deleteGroupAccount(QVTGroupAccount *group, bool deleteChildren, mirvo::Error *error = nullptr);
    bool deleteSmartAccount(QVTSmartAccount *account, mirvo::Error *error = nullptr);
    bool deleteSecurity(QVTSecurity *security, mirvo::Error *error = nullptr);
    // Validates; only a valid deletion is told to the features and made.
    bool deleteCurrency(QVTCurrency *currency, mirvo::Error *error = nullptr);

    // Transaction types, cached by identifier (unknown ones too).
    QVTTransactionType *transactionTypeForIdentifier(const QString &identifier);
    QVTTransactionType *transactionTypeForLocalizedName(const QString &localizedName);
    void resetTransactionTypeCache();
    QList<QVTTransactionType *> orderedCashTransactionTypes();
    // Finds or inserts each type of the application's list, fills it and
    // empties the cache (new documents, and after a migration).
    bool setupDefaultTransactionTypes(mirvo::Error *error = nullptr);
    int transactionTypeFetchCount() const { return m_transactionTypeFetches; }

    // Transactions and statements
    //
    // The feature packages hear willDeleteTransaction first; then every line
    // item goes through the transaction's deleteLineItem inside one editing
    // bracket, and the transaction goes only when all of them went.
    bool deleteTransaction(QVTTransaction *transaction, mirvo::Error *error = nullptr);
    // The same without a package (and so without feature hooks).
    static bool deleteTransactionInContext(QVTTransaction *transaction, mirvo::Error *error);
    // Empties the statement first, so its line items lose their reconciled state.
    bool deleteStatement(QVTStatement *statement, mirvo::Error *error = nullptr);
    QVTStatement *insertNewStatementForAccount(QVTPrimaryAccount *account, const QDateTime &startDate,
                                               const QDateTime &endDate, mirvo::Error *error = nullptr);

    // Copying, transport and calculations
    //
    // Pasteboard id lists: the keyed archive of the objects' unique ids, in
    // the order given. The account and category lists take only objects of
    // their kind and are null when there is none. Reading answers the
    // objects this package knows, in order; ids it does not know are
    // skipped, and damaged data reads as no ids (an empty list stands for
    // the nil of the account and category readers).
    QByteArray pasteboardLineItemIdDataForLineItems(const QList<QVTLineItem *> &lineItems);
    QList<QVTLineItem *> lineItemsFromPasteboardLineItemIdData(const QByteArray &data);
    QByteArray pasteboardPrimaryAccountIdDataForPrimaryAccounts(const QList<mirvo::ManagedObject *> &objects);
    QList<QVTPrimaryAccount *> primaryAccountsFormPasteboardPrimaryAccountIdData(const QByteArray &data);
    QByteArray pasteboardCategoryIdDataForCategories(const QList<mirvo::ManagedObject *> &objects);
    QList<QVTCategory *> categoriesFormPasteboardCategoryIdData(const QByteArray &data);

    // The account's line items (the uncategorised ones without an account)
    // from the start date, included, to the end date, excluded; an invalid
    // date is no bound. With source accounts, only line items of
    // transactions that have a line item in one of them.
    QList<QVTLineItem *> lineItemsFromAccount(QVTAccount *account, const QDateTime &startDate, const QDateTime &endDate,
                                              const std::optional<QList<QVTPrimaryAccount *>> &limitToSourceAccounts = std::nullopt);
    // The sum of the account amounts: sum type 0 every non-zero one, 1 the
    // negative, 2 the positive ones, any other nothing; converted into the
    // currency when one is given. A missing rate counts as 1; the pairs
    // converted without a rate are added to `missingRates`.
    mirvo::Decimal totalLineItems(const QList<QVTLineItem *> &lineItems, qint32 sumType, QVTCurrency *convertToCurrency,
                                  QVTMissingExchangeRates *missingRates = nullptr);
    // The same sum, one amount at a time, for amounts read as plain rows:
    // each line item's account amount and account currency.
    class AccountAmountTotal
    {
    public:
        AccountAmountTotal(QVTAccountsPackage *package, qint32 sumType, QVTCurrency *convertToCurrency,
                           QVTMissingExchangeRates *missingRates = nullptr)
            : m_package(package), m_sumType(sumType), m_to(convertToCurrency), m_missing(missingRates)
        {
        }
        bool accepts(const mirvo::Decimal &amount) const
        {
            return (m_sumType == 0 && !amount.isZero()) || (m_sumType == 1 && amount.isNegative())
                   || (m_sumType == 2 && amount.sign() > 0);
        }
        void add(mirvo::Decimal amount, QVTCurrency *accountCurrency);
        const mirvo::Decimal &total() const { return m_total; }

    private:
        QVTAccountsPackage *m_package;
        qint32 m_sumType;
        QVTCurrency *m_to;
        QVTMissingExchangeRates *m_missing;
        // One look-up per currency: the rates do not change during the sum.
        QHash<const QVTCurrency *, mirvo::Decimal> m_rates;
        mirvo::Decimal m_total;
    };
    // The currency of the "QVTBaseCurrencyCodeKey" setting, else the
    // locale's when the document has it; asking writes nothing.
    QVTCurrency *displayCurrency();
    // The currency this document keeps its amounts in, for what a person
    // makes anew (an account, a report): the chosen display currency, else
    // the one most source accounts use, else the locale's, else the first
    // active one. Reads only; null only for a document without currencies.
    QVTCurrency *documentCurrency();
    void setDisplayCurrency(QVTCurrency *currency);

    // Transport forms of the line items' transactions, one per line item.
    QList<QVTDehydratedTransaction> dehyratedTransactionsFromLineItems(const QList<QVTLineItem *> &lineItems);
    // The source account (never created) or category (created with its
    // parents when `create`) that a transported reference names.
    QVTAccount *hydratedAccountFromDehydratedAccount(const QVTDehydratedAccount *reference, bool create);

    // The counterpart in this package of an object of another package of
    // the same document (see qvtEquivalentObjectInForeignPackage).
    mirvo::ManagedObject *objectForForeignObject(mirvo::ManagedObject *object, bool create, mirvo::Error *error);
    mirvo::ManagedObject *objectForForeignObject(mirvo::ManagedObject *object);
    // Makes the destination's transaction match the source's, seen through
    // the two line items: references by counterpart (created when deep),
    // amounts, and sibling line items added or deleted. NO only when
    // deleting a surplus line item failed.
    static bool copyTransactionForLineItem(QVTLineItem *source, QVTLineItem *destination, bool deep, mirvo::Error *error);
    static bool copyCategory(const QVTCategory *source, QVTCategory *destination, mirvo::Error *error);
    static bool copyPrimaryAccount(const QVTPrimaryAccount *source, QVTPrimaryAccount *destination, mirvo::Error *error);
    static bool copySecurity(const QVTSecurity *source, QVTSecurity *destination, mirvo::Error *error);

private:
    // The active categories in tree order, then the source accounts.
    QList<QVTAccount *> destinationAccountsWithSources(const QList<QVTPrimaryAccount *> &sources);
    enum class CachedList {
        ActiveTopLevelPrimaryAccounts,
        ActiveTopLevelCategories,
        ActiveDestinationAccounts,
        AllDestinationAccounts,
        ActiveSourceAccounts,
        AllSourceAccounts,
        UncategorizedLineItems,
        ActiveSecurities,
        ActiveCurrencies,
        Count
    };

    explicit QVTAccountsPackage(qint32 packageType);
    std::shared_ptr<QVTAccountsPackage> makeChild(qint32 packageType);
    void clearList(CachedList list);
    template <typename T, typename Build>
    QList<T *> cachedList(CachedList list, Build build);
    void detachLineItems(QVTAccount *account);
    bool addStore(const QString &storePath, mirvo::Error *error);
    bool writeSettings(mirvo::Error *error);
    void loadSettings();
    // A change to write in a document open to be read: true once it may be.
    bool mayWriteChange(mirvo::Error *error);
    // Adds the store to be read: an older store in a folder that cannot
    // take its upgrade is upgraded in a copy of the process's own, nothing
    // written beside it.
    bool addStoreToRead(const QString &storePath, mirvo::Error *error);
    bool addUpgradedPrivateCopy(const QString &storePath, mirvo::Error *error);
    void dropSettings();
    bool setBoolSetting(const char *key, bool value, const char *notification);
    void upgradePasswordDigest(const QString &password);
    bool finishProtection(const QString &password, mirvo::Error *error);
    bool keepFilesKeyInStore(mirvo::Error *error);
    QString groupFolderPath(const QString &group) const;

    const qint32 m_packageType;
    std::shared_ptr<QVTAccountsPackage> m_mainPackage;
    QString m_packageURL;
    bool m_dirtySettings = false;
    std::unique_ptr<mirvo::ManagedObjectContext> m_context;
    QHash<QString, std::shared_ptr<QVTFeaturePackage>> m_features;
    std::optional<QVariantMap> m_settings;
    std::optional<mirvo::StoreKey> m_storeKey;
    std::optional<mirvo::StoreKey> m_filesKey; // seals the settings and files; kept inside the encrypted store
    mutable std::unique_ptr<QTemporaryDir> m_openedFilesFolder;
    mutable QHash<QString, std::pair<QDateTime, QString>> m_openedFiles; // package file: its modification, its open copy
    bool m_settingsUnreadable = false;
    // While readFromURLWithOpenStore reads: the context's store is open already.
    bool m_storeAdopted = false;
    QVTReadOnlyCause m_readOnlyCause = QVTReadOnlyCause::None;
    // Holds the upgraded copy of a store the document is read from.
    std::unique_ptr<QTemporaryDir> m_privateCopy;
    bool m_followingFolder = false;
    QThread *m_ownThread = nullptr;
    mirvo::Error m_settingsError;
    std::optional<QList<mirvo::ManagedObject *>> m_lists[int(CachedList::Count)];
    QHash<QString, QVTTransactionType *> m_transactionTypeCache; // null: no such type
    int m_transactionTypeFetches = 0;
    std::optional<mirvo::Calendar> m_packageCalendar;
    QVTAccountsPackageDelegate *m_delegate = nullptr;
    QList<const void *> m_editors;
    QList<std::pair<int, ListChangeHandler>> m_listObservers;
    int m_nextListObserver = 1;
    mutable std::recursive_mutex m_lock;
};
