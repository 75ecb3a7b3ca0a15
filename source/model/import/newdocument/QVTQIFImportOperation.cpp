/*
 * Runs a whole QIF import in a background package and keeps the result only if nothing failed. The
 * registers come from the caller, an installed reader or the QIF reader; they are sorted, turned
 * into accounts, securities and category kinds, and then their transactions are inserted account
 * by account. Accounts and securities come before the first transaction, because insertion looks
 * up transfer accounts and securities by name. The outcome travels in m_error: once it is set, the
 * background context is rolled back instead of keeping its changes. The delegate and the installed
 * reader are each guarded by a mutex, as they can be set from another thread.
 */
#include "QVTQIFImportOperation.h"

#include "ImportControllerServices.h"
#include "QVTImportDictionaryKeys.h"
#include "QVTImportLogging.h"
#include "readers/QIFUtilities.h"
#include "readers/QVTImportTextReader.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "runloop/ThreadCalls.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <algorithm>

using mirvo::Error;

namespace {

// Transactions go in batches: after each the context settles its changes.
constexpr int kQIFImportBatchSize = 200;

// The process-wide reader, made on first use. It is touched only while registersReaderMutex is
// held.
QVTQIFImportOperation::RegistersReader &installedRegistersReader()
{
    static QVTQIFImportOperation::RegistersReader reader;
    return reader;
}

std::mutex &registersReaderMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The reason serves both as the description and as the failure reason, so either key shows the
// same text.
Error qifImportFailure(const QString &reason)
{
    return Error(QString::fromLatin1(kQVTAccountsDocumentMigrationDomainError), 1,
                 QVariantMap{{QString::fromLatin1(mirvo::kLocalizedDescriptionKey), reason},
                             {QString::fromLatin1(mirvo::kLocalizedFailureReasonErrorKey), reason}});
}

// A register without a kind therefore passes as kind 0 and gives a checking account.
qint32 qifImportRegisterType(const QVariantMap &registerDictionary)
{
    return registerDictionary.value(QVTImportKey::registerType).toInt(); // missing counts as 0
}

// A missing list gives no entries; a value that is not a map gives an empty map, so the number of
// entries stays the same.
QList<QVariantMap> qifImportEntries(const QVariantMap &registerDictionary)
{
    QList<QVariantMap> dictionaries;
    for (const QVariant &value : registerDictionary.value(QVTImportKey::transactions).toList())
        dictionaries.append(value.toMap());
    return dictionaries;
}

} // namespace

void QVTQIFImportOperation::setRegistersReader(RegistersReader reader)
{
    std::lock_guard lock(registersReaderMutex());
    installedRegistersReader() = std::move(reader);
}

QVTQIFImportOperation::QVTQIFImportOperation() = default;

QVTQIFImportOperation::~QVTQIFImportOperation()
{
    // The indicator would otherwise keep showing an item whose operation is gone.
    if (m_progressItem)
        m_progressItem->removeFromIndicator();
    // Packages end on the main thread; the background one before its main package.
    if (!mirvo::isMainThread() && (m_backgroundPackage || m_accountsPackage)) {
        mirvo::performOnMainThread(
            [background = std::move(m_backgroundPackage), main = std::move(m_accountsPackage)]() mutable {
                // Reset by hand, since the order in which a lambda's captures are destroyed is
                // unspecified. On the main thread the members do the same by themselves:
                // m_backgroundPackage is declared after m_accountsPackage and so goes first.
                background.reset();
                main.reset();
            },
            false);
    }
}

void QVTQIFImportOperation::setDelegate(std::weak_ptr<Delegate> delegate)
{
    std::lock_guard lock(m_delegateMutex);
    m_delegate = std::move(delegate);
}

QList<QVTPrimaryAccount *> QVTQIFImportOperation::createdAccounts() const
{
    return m_createdAccounts;
}

// Kinds that give no account also fall to the default 0, so the caller asks
// registerTypeMakesAccount first.
qint32 QVTQIFImportOperation::accountTypeForRegisterType(qint32 registerType)
{
    switch (registerType) {
    case 1:
        return 2;
    case 4:
        return 4;
    case 6:
        return 8;
    case 7:
        return 7;
    case 8:
        return 9;
    default:
        return 0;
    }
}

bool QVTQIFImportOperation::registerTypeMakesAccount(qint32 registerType)
{
    switch (registerType) {
    case 0:
    case 1:
    case 4:
    case 6:
    case 7:
    case 8:
        return true;
    default:
        return false;
    }
}

// Counts the entries of each register whatever its kind. Registers of 10, 5 and 0 entries give 15.
int QVTQIFImportOperation::numberTransationsToImportInAccounts(const QVariantList &registers)
{
    int count = 0;
    for (const QVariant &registerDictionary : registers)
        count += int(registerDictionary.toMap().value(QVTImportKey::transactions).toList().size());
    return count;
}

// Tries the cleaned name, then the same name with a rising number, until the account model accepts
// one. With "Savings" and "Savings 1" taken, the first two rounds are refused and the third
// returns "Savings 2".
QString QVTQIFImportOperation::accountNameForRegisterName(const QString &name, QVTAccountsPackage &package)
{
    QString base = name.trimmed();
    if (base.isEmpty()) {
        base = qvtLocalizedString(QStringLiteral("untitled"));
        if (base.isEmpty())
            base = QStringLiteral("untitled");
    }
    // A colon separates the levels of a category's full name, as in "Travel:Hotel", so an account
    // name must not hold one.
    base.replace(u':', u'-');
    mirvo::ManagedObjectContext *context = package.managedObjectContext();
    QString candidate = base;
    for (int number = 1; number < 100000; ++number) {
        // Validation gets the address of a copy, and that copy is what is returned; the numbered
        // names are built from base, so a refused round leaves no trace in the next.
        QString checked = candidate;
        Error error;
        if (QVTAccount::validateName(&checked, nullptr, nullptr, true, context, &error))
            return checked;
        candidate = QStringLiteral("%1 %2").arg(base).arg(number);
    }
    return candidate;
}

void QVTQIFImportOperation::main()
{
    if (!m_accountsPackage) {
        m_error = qifImportFailure(QStringLiteral("There is no document to import into."));
        tellDelegate();
        return;
    }
    // From here on the import changes only the background package; the document's own package is
    // not written to directly.
    m_backgroundPackage = m_accountsPackage->makeBackgroundAccountsPackage();
    if (!m_backgroundPackage) {
        m_error = qifImportFailure(QStringLiteral("The document could not be opened for the import."));
        tellDelegate();
        return;
    }
    // Undo registration off for the run, on again however it ends.
    mirvo::ManagedObjectContext *backgroundContext = m_backgroundPackage->managedObjectContext();
    const mirvo::UndoRegistrationPause undoPause(backgroundContext ? backgroundContext->undoManager() : nullptr);
    // Nothing has been read or made yet, so this exit needs no rollback; it also leaves the
    // delegate untold.
    if (isCancelled())
        return;

    QVariantList registers;
    if (readRegisters(&registers)) {
        finishedParsingRegisters(std::move(registers));
        // Cancelling stops the insertion halfway, so it is turned into an error (the Cocoa code
        // for a user's cancel) to keep the partial result from being saved. The rollback below
        // then discards it.
        if (isCancelled())
            m_error = Error(QStringLiteral("NSCocoaErrorDomain"), 3072, QStringLiteral("The import was cancelled."));
        else
            m_backgroundPackage->save(&m_error);
    }
    // Whatever failed stays unsaved: the document remains as it was.
    if (m_error)
        m_backgroundPackage->managedObjectContext()->rollback();
    // Reached after success, failure and a cancel during the import alike; the delegate tells them
    // apart by error().
    tellDelegate();
}

// Registers handed in beforehand win over the file. Otherwise the file's text goes to the
// installed reader or, without one, to the QIF reader. On false m_error is set, which main relies
// on to roll back.
bool QVTQIFImportOperation::readRegisters(QVariantList *registers)
{
    if (m_parsedRegisters) {
        *registers = *m_parsedRegisters;
        return true;
    }
    QVTImportText text;
    if (!qvtReadImportTextFile(m_sourceFilePath, &text, &m_error))
        return false;
    RegistersReader reader;
    {
        std::lock_guard lock(registersReaderMutex());
        // Copied under the lock and called outside it, so that a long read does not hold up
        // setRegistersReader.
        reader = installedRegistersReader();
    }
    std::optional<QVariantList> read = reader ? reader(text.text, m_dateFormat, m_maxAccountNameLength, &m_problems, &m_error)
                                              : readWithQIFReader(text.text);
    if (!read) {
        // An installed reader may fail without giving an error; a general one is put in, because
        // an empty m_error would pass for success.
        if (!m_error)
            m_error = qifImportFailure(QStringLiteral("The QIF file could not be read."));
        return false;
    }
    *registers = std::move(*read);
    return true;
}

std::optional<QVariantList> QVTQIFImportOperation::readWithQIFReader(const QString &text)
{
    QIFUtilities parser(text, m_dateFormat);
    parser.setMaxAccountNameLength(m_maxAccountNameLength);
    // QIF dates carry no time zone, so the parser takes the one of the document's calendar.
    parser.setTimeZone(m_backgroundPackage->packageCalendar().timeZone());
    std::optional<QVariantList> registers;
    // The callback writes to a local variable, which holds only as long as the parser calls it
    // before this method returns.
    parser.setDelegate([&registers](QIFUtilities &, const QVariantList &parsed) { registers = parsed; });
    // With a date format the parse finishes before it returns; without one
    // it would wait for the person to choose, and nobody is asked here.
    parser.beginParsing();
    // Taken whether or not registers arrived, so the skipped records can be shown after a failure
    // too.
    m_problems = parser.problems();
    m_categoryList = parser.categoryList();
    if (!registers)
        m_error = qifImportFailure(QStringLiteral("The QIF file's dates need a date format."));
    return registers;
}

// Works in two passes: the first makes the accounts and securities and gathers the category lists,
// the second inserts transactions. A transfer can therefore name an account whose register comes
// later.
void QVTQIFImportOperation::finishedParsingRegisters(QVariantList registers)
{
    if (m_progressItem) {
        m_progressItem->setIndeterminate(false);
        m_progressItem->setMessage(qvtLocalizedString(QStringLiteral("Importing...")));
        // One step for each register and one for each entry: three registers with 15 entries
        // between them give 18.
        const int total = numberTransationsToImportInAccounts(registers) + int(registers.size());
        m_progressItem->updateValue(0, 0, total);
    }
    // Security lists first, then cash, asset, liability, investment, card
    // and bank registers: every account exists before the first transfer.
    std::stable_sort(registers.begin(), registers.end(), [](const QVariant &left, const QVariant &right) {
        const QVariantMap a = left.toMap();
        const QVariantMap b = right.toMap();
        const qint32 typeA = qifImportRegisterType(a);
        const qint32 typeB = qifImportRegisterType(b);
        if (typeA != typeB)
            return typeA > typeB;
        // Equal kinds go by name, and equal names keep the file's order. The order also decides
        // who gets a plain name: a card register (1) "Main" comes before a bank register (0)
        // "Main", so the card account is "Main" and the bank account "Main 1".
        return a.value(QVTImportKey::name).toString() < b.value(QVTImportKey::name).toString();
    });

    QList<CreatedAccount> accounts;
    // Only the QIF reader fills m_categoryList. From other sources the kinds come in registers of
    // their own, which are added here.
    QList<QVariantMap> categoryList = m_categoryList;
    for (const QVariant &value : std::as_const(registers)) {
        const QVariantMap registerDictionary = value.toMap();
        const qint32 type = qifImportRegisterType(registerDictionary);
        if (registerTypeMakesAccount(type))
            accounts.append(createAccountFromDictionary(registerDictionary));
        else if (type == qint32(QVTImportRegisterType::Securities))
            createSecuritiesFromDictionary(registerDictionary);
        else if (type == qint32(QVTImportRegisterType::Categories))
            categoryList.append(qifImportEntries(registerDictionary));
        // Counts kinds that give nothing as well, since the total includes each register.
        if (m_progressItem)
            m_progressItem->updateValueByIncrement(1);
    }
    // The accounts hold their registers' transactions now: the file's
    // dictionaries go as soon as each account is filled, before the save.
    registers.clear();

    insertTransactions(accounts, categoryList);
    if (isCancelled())
        return;
    if (m_progressItem) {
        m_progressItem->setMessage(qvtLocalizedString(QStringLiteral("Finishing Up...")));
        m_progressItem->setIndeterminate(true);
    }
    markEveryLineItemCleared(accounts);
}

// Finds or makes the currency for new accounts and securities. The first call may insert it and
// later calls find it, so it can be called for each register. Without a code it gives null, and
// accounts and securities are then made with a null currency.
QVTCurrency *QVTQIFImportOperation::defaultCurrency()
{
    const QString code = m_defaultCurrencyInfo.code;
    if (code.isEmpty())
        return nullptr;
    if (QVTCurrency *currency = m_backgroundPackage->currencyForCurrencyCode(code))
        return currency;
    Error ignored;
    return m_backgroundPackage->insertNewCurrency(code, m_defaultCurrencyInfo.name, m_defaultCurrencyInfo.symbol,
                                                  &ignored);
}

QVTQIFImportOperation::CreatedAccount QVTQIFImportOperation::createAccountFromDictionary(
    const QVariantMap &registerDictionary)
{
    CreatedAccount created;
    // Kept even when the account is refused below, so that insertTransactions can log that
    // transactions were left out.
    created.transactions = registerDictionary.value(QVTImportKey::transactions).toList();
    const qint32 type = accountTypeForRegisterType(qifImportRegisterType(registerDictionary));
    // Cut as the reader cuts the names of transfers, so that they still meet.
    QString registerName = registerDictionary.value(QVTImportKey::name).toString();
    if (m_maxAccountNameLength && registerName.size() > *m_maxAccountNameLength)
        registerName.truncate(*m_maxAccountNameLength);
    // The name is made unique just before the insert, so it is checked against the accounts
    // already made from this file.
    const QString name = accountNameForRegisterName(registerName, *m_backgroundPackage);
    Error error;
    created.account = m_backgroundPackage->insertNewPrimaryAccount(name, type, defaultCurrency(), &error);
    if (created.account)
        m_createdAccounts.append(created.account);
    else
        qCInfo(qvtImportLog).noquote()
            << QStringLiteral("had error creating account.  Error is %1").arg(error.localizedDescription());
    return created;
}

// Updates a security the document already has, or makes a new one, so an entry repeated in the
// file does not make a second security. The name is tried before the symbol.
void QVTQIFImportOperation::createSecuritiesFromDictionary(const QVariantMap &registerDictionary)
{
    QVTCurrency *currency = defaultCurrency();
    for (const QVariantMap &entry : qifImportEntries(registerDictionary)) {
        const QString name = entry.value(QVTImportKey::name).toString();
        const QString symbol = entry.value(QVTImportKey::symbol).toString();
        QVTSecurity *security = name.isEmpty() ? nullptr : m_backgroundPackage->securityWithName(name);
        if (!security && !symbol.isEmpty())
            security = m_backgroundPackage->securityWithSymbol(symbol);
        if (security) {
            // Only keys the entry holds are written. An entry with the name "Fund A" alone finds
            // the security by name and leaves its symbol as it is.
            if (entry.contains(QVTImportKey::symbol))
                security->setSymbol(symbol);
            if (entry.contains(QVTImportKey::name))
                security->setName(name);
            continue;
        }
        Error error;
        if (!m_backgroundPackage->insertNewSecurity(name, symbol, currency, &error))
            qCInfo(qvtImportLog).noquote()
                << QStringLiteral("we had an error creating a security.  error is %1").arg(error.localizedDescription());
    }
}

// Fills the accounts in the order given, between beginEditingLineItems and endEditingLineItems on
// each. The category kinds must be complete before the first insert, because a missing category is
// made income or expense at its first use.
void QVTQIFImportOperation::insertTransactions(QList<CreatedAccount> &accounts, const QList<QVariantMap> &categoryList)
{
    mirvo::ManagedObjectContext *context = m_backgroundPackage->managedObjectContext();
    // Running balances are worked out once per account, after its last
    // insert. The accounts' register order is read while they are still
    // empty and kept as they fill (a join finds its place from the end): read
    // afterwards, it would be a fetch judging every new line item of the
    // document in memory, once per account.
    for (const CreatedAccount &created : accounts)
        if (created.account) {
            created.account->beginEditingLineItems();
            created.account->orderedLineItems();
        }

    // Income or expense, for the categories the file makes: as its list
    // says, else as the amounts booked to them over every register.
    QVTImportCachedAccounts cachedAccounts;
    cachedAccounts.noteCategoryList(categoryList);
    for (const CreatedAccount &created : accounts) {
        QList<QVariantMap> items;
        for (const QVariant &value : created.transactions)
            items.append(value.toMap());
        // The bookings of each register are noted before the first insert, so that amounts in a
        // later register still count for a category first used in an earlier one.
        cachedAccounts.noteBookings(items);
    }
    for (CreatedAccount &created : accounts) {
        if (!created.account) {
            if (!created.transactions.isEmpty())
                qCInfo(qvtImportLog) << "We got a nil account, but apparently have transactions";
            // A refused account loses its register's transactions, but the other accounts are
            // still filled.
            continue;
        }
        int inBatch = 0;
        const bool holdsSecurities = created.account->supportsSecurityLineItems();
        for (const QVariant &value : created.transactions) {
            // Leaves only this account's loop. The outer loop goes on and each later account stops
            // at its first transaction, so the endEditingLineItems calls below are still reached.
            if (isCancelled())
                break;
            QVariantMap dictionary = value.toMap();
            // Only a line with a security reads its distribution, and only
            // a line naming one can make one: the others stay the file's
            // own dictionaries, uncopied.
            if (holdsSecurities && dictionary.contains(QVTImportKey::importSecurityDistributionType))
                dictionary.insert(QVTImportKey::securityDistribution,
                                  ImportControllerServices::securityDistributionFromImportDistribution(
                                      dictionary.value(QVTImportKey::importSecurityDistributionType).toInt()));
            // Must come before the insert, which looks securities up but never makes them. This
            // covers securities that no security list in the file names.
            if (dictionary.contains(QVTImportKey::securityName) || dictionary.contains(QVTImportKey::symbol))
                ImportControllerServices::createSecurityEntitiesFromImportedTransactionDictionaries({dictionary},
                                                                                                   *created.account);
            ImportControllerServices::insertTransactionFromImportDictionary(dictionary, created.account,
                                                                            cachedAccounts);
            if (m_progressItem)
                m_progressItem->updateValueByIncrement(1);
            // With 450 transactions the changes are settled after 200 and 400, and the last 50
            // after the loop.
            if (++inBatch == kQIFImportBatchSize) {
                context->processPendingChanges();
                inBatch = 0;
            }
        }
        if (inBatch > 0)
            context->processPendingChanges();
        // Frees this register's dictionaries before the next account is filled, which keeps memory
        // down on large files.
        created.transactions = QVariantList();
    }

    // Closed only once the last account is filled, since a transfer in one register can still add
    // a line item to an account filled earlier.
    for (const CreatedAccount &created : accounts)
        if (created.account)
            created.account->endEditingLineItems();
}

// Reaches each transaction through the accounts' line items and clears its other line items too,
// such as those on categories. A transfer between two of the accounts is met twice, and the second
// time there is nothing left to change.
void QVTQIFImportOperation::markEveryLineItemCleared(const QList<CreatedAccount> &accounts)
{
    mirvo::ManagedObjectContext *context = m_backgroundPackage->managedObjectContext();
    for (const CreatedAccount &created : accounts) {
        if (!created.account)
            continue;
        for (QVTLineItem *lineItem : created.account->orderedLineItems()) {
            QVTTransaction *transaction = lineItem->transaction();
            if (!transaction)
                continue;
            // An unset state counts as not cleared. Line items already cleared are not written
            // again, which avoids needless changes to save.
            for (QVTLineItem *sibling : transaction->orderedLineItems())
                if (!sibling->cleared().value_or(false))
                    sibling->setCleared(true);
        }
        context->processPendingChanges();
    }
}

// The captured self keeps the operation alive until the delegate has read its results, so the
// operation must be owned by a shared_ptr. The delegate stays weak until the call on the main
// thread; if it is gone by then, nobody is told.
void QVTQIFImportOperation::tellDelegate()
{
    std::weak_ptr<Delegate> delegate;
    {
        std::lock_guard lock(m_delegateMutex);
        // Copied under the lock, because setDelegate may run on another thread meanwhile.
        delegate = m_delegate;
    }
    auto self = std::static_pointer_cast<QVTQIFImportOperation>(shared_from_this());
    mirvo::performOnMainThread(
        [self, delegate] {
            if (const std::shared_ptr<Delegate> target = delegate.lock())
                target->importQIFOperationDidFinish(*self);
        },
        false);
}
