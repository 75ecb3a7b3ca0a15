/*
 * Holds one import review, from a file's items to the account that takes them. Items and account
 * may come in either order; once both are there, a queued operation turns the items into pending
 * line items in a scratch pad, which are matched against the account's own, and those without a
 * counterpart are ticked. Ticks and amounts feed the read-outs. import() copies the ticked items
 * into the document inside one undo group and saves, or takes the group back. A flag raised during
 * matching and importing holds back the reaction to document saves and makes canImport() answer
 * false.
 */
#include "QVTImportReviewController.h"

#include "routing/QVTQIFRegisterRouting.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportLineItemsOperation.h"
#include "QVTPrimaryAccountImport.h"

#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountLineItemOrder.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "calendar/Calendar.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "base/QVTFNumberFormatter.h"
#include "locale/DateFormatter.h"
#include "locale/Locale.h"
#include "notifications/NotificationCenter.h"
#include "runloop/OperationQueue.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <algorithm>

using mirvo::Decimal;
using mirvo::Error;
namespace K = QVTImportKey;

namespace {

constexpr auto kImportErrorDomain = "QVTImportErrorDomain";
// In order: no account or document to import into, a copy that failed without an error of its own,
// and investment actions refused with nothing else ticked.
enum ReviewErrorCode { ReviewNoAccount = 20, ReviewCopyFailed = 21, ReviewRefused = 22 };

Error reviewError(int code, const QString &text)
{
    return Error(QString::fromLatin1(kImportErrorDomain), code, text);
}

// The bar is redrawn when its whole percent changes, not after each of
// thousands of items.
bool worthRedrawing(qsizetype value, qsizetype maximum)
{
    // With 100 items or fewer, each item moves the bar by at least one percent. This also keeps a
    // maximum of zero out of the division below.
    if (maximum <= 100)
        return true;
    // Whole-number division makes the percent. Of 250 items, item 2 stays at 0 (200 / 250) and is
    // skipped, while item 3 reaches 1 (300 / 250) and is drawn.
    return (value * 100 / maximum) != ((value - 1) * 100 / maximum);
}

} // namespace

// Hears the insertion operation; the controller waits for the run serving
// only these calls, so nothing else touches the scratch pad meanwhile.
class QVTImportReviewController::Preparation : public QVTNewAccountInsertLineItemsOperationDelegate
{
public:
    explicit Preparation(QVTImportReviewController *controller) : m_controller(controller) {}
    void insertLineItemsOperationDidProcess(QVTImportLineItemsOperation &) override
    {
        // Counted here because the callback carries no number; the count starts anew with each
        // preparation, as each makes its own delegate.
        emit m_controller->preparingDidAdvance(++m_processed);
    }
    // Stays false when the operation ends without reporting its finish, and
    // prepareImportTransactions() then leaves the result alone.
    void insertLineItemsOperationDidFinish(QVTImportLineItemsOperation &) override { finished = true; }
    bool finished = false;

private:
    QVTImportReviewController *m_controller;
    int m_processed = 0;
};

// Sets up the two sources of change the review listens to: edits of the pending items, passed on
// as its own signal, and saves of the document. Without a document there is no save to observe,
// and import() refuses.
QVTImportReviewController::QVTImportReviewController(QVTAccountsPackage *documentPackage, mirvo::UserDefaults *defaults,
                                                     QObject *parent)
    : QObject(parent),
      m_documentPackage(documentPackage),
      m_defaults(defaults),
      m_pending(std::make_unique<QVTPendingTransactions>(defaults))
{
    connect(m_pending.get(), &QVTPendingTransactions::lineItemsDidChange, this,
            &QVTImportReviewController::pendingLineItemsChanged);
    // Another review of the same file may book into this account (the other
    // leg of its transfers): the balance here follows the document.
    if (m_documentPackage)
        m_saveObserver = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTAccountsPackageDidSave), m_documentPackage,
            [this](const mirvo::Notification &) { documentDidSave(); });
}

void QVTImportReviewController::documentDidSave()
{
    // import() saves while its undo group is still open, and that save arrives here too. It
    // refreshes the items itself once the group is closed or reverted.
    if (m_isImporting)
        return;
    refreshExistingLineItems();
    recomputeReadOuts();
}

QVTImportReviewController::~QVTImportReviewController()
{
    // Delegates are detached first so that a run still going does not call back into a controller
    // being destroyed. Waiting after the cancel matters because the worker may still be writing
    // into the scratch pad.
    if (m_operationQueue) {
        for (const auto &operation : m_operationQueue->operations())
            if (auto *insert = dynamic_cast<QVTImportLineItemsOperation *>(operation.get()))
                insert->setDelegate(nullptr);
        m_operationQueue->cancelAllOperations();
        m_operationQueue->waitUntilAllOperationsAreFinished();
    }
    // The pending items go with the scratch pad; the table forgets them first.
    m_pending.reset();
}

QList<QVTPrimaryAccount *> QVTImportReviewController::orderedAccounts() const
{
    return m_documentPackage ? m_documentPackage->orderedActiveSourceAccounts() : QList<QVTPrimaryAccount *>();
}

QString QVTImportReviewController::tabLabel() const
{
    return m_selectedAccount ? m_selectedAccount->name() : m_fileAccountName;
}

void QVTImportReviewController::setFileAccount(const QString &name, qint32 accountType)
{
    m_fileAccountName = name;
    m_fileAccountType = accountType;
    // A selected account's name takes precedence in the label, so the file's name changes nothing
    // visible then.
    if (!m_selectedAccount)
        emit tabLabelChanged(tabLabel());
}

// Gives the sentence as soon as one item of the file is an investment action and the chosen
// account holds no securities. That alone does not stop an import: import() and canImport() refuse
// only when nothing is ticked besides, so a mixed file can still bring in its other items.
std::optional<QString> QVTImportReviewController::refusal() const
{
    if (!m_selectedAccount || m_selectedAccount->supportsSecurityLineItems() || !m_investmentActions.contains(true))
        return std::nullopt;
    return QStringLiteral("Investment actions go only into an account that holds securities: choose an investment "
                          "account to import them.");
}

// Switches the review to another account, or to none. The existing items are refreshed before the
// preparation, because the running balances worked out at its end read them.
void QVTImportReviewController::setSelectedAccount(QVTPrimaryAccount *account)
{
    m_selectedAccount = account;
    emit tabLabelChanged(tabLabel());
    // One scratch pad per review, kept when the account changes.
    if (!m_scratchPad && m_documentPackage)
        m_scratchPad = m_documentPackage->makeScratchPadAccountsPackage();
    refreshExistingLineItems();
    if (!account) {
        m_scratchPadAccount = nullptr;
        return;
    }
    // The preparation writes to the account's counterpart in the scratch pad, not to the
    // document's own object. If this comes out null, prepareImportTransactions() stops early.
    m_scratchPadAccount = m_scratchPad ? dynamic_cast<QVTPrimaryAccount *>(m_scratchPad->objectForForeignObject(account))
                                       : nullptr;
    prepareImportTransactions();
    // Needed although a finished preparation recomputes too: with no items to prepare it returns
    // early, and the balance must still follow the new account.
    recomputeReadOuts();
}

void QVTImportReviewController::setImportTransactions(QList<QVariantMap> items)
{
    setItems(std::move(items), {});
}

// Takes the items with a parallel list that tells which ones are investment actions. Without a
// scratch pad account the preparation does nothing yet, and setSelectedAccount() runs it later.
void QVTImportReviewController::setItems(QList<QVariantMap> items, QList<bool> investmentActions)
{
    m_importTransactions = std::move(items);
    m_investmentActions = std::move(investmentActions);
    // Keeps both lists the same length, since they are read by the same index. Three items given
    // without flags get three times false.
    m_investmentActions.resize(m_importTransactions.size(), false);
    prepareImportTransactions();
}

// Joins the reviewed registers into one list, each item marked with the kind of its register. A
// bank register of two transactions followed by an investment register of one gives the flags
// false, false, true.
void QVTImportReviewController::setRegistrars(const QVariantList &registers)
{
    QList<QVariantMap> items;
    QList<bool> investmentActions;
    for (const QVariant &entry : registers) {
        const QVariantMap registerDictionary = entry.toMap();
        if (!QVTQIFRegisterRouting::isReviewedRegister(registerDictionary))
            continue;
        const bool investment = QVTQIFRegisterRouting::holdsInvestmentActions(registerDictionary);
        for (const QVariant &item : registerDictionary.value(QStringLiteral("transactions")).toList()) {
            items.append(item.toMap());
            investmentActions.append(investment);
        }
    }
    setItems(std::move(items), std::move(investmentActions));
}

void QVTImportReviewController::setOnlineLedgerBalance(const std::optional<Decimal> &balance)
{
    m_onlineLedgerBalance = balance;
    emit onlineBalanceInfoChanged();
}

void QVTImportReviewController::setOnlineLedgerBalanceDate(const QDateTime &date)
{
    m_onlineLedgerBalanceDate = date;
    emit onlineBalanceInfoChanged();
}

void QVTImportReviewController::setDisplayLocale(const mirvo::Locale &locale)
{
    m_displayLocale = std::make_unique<mirvo::Locale>(locale);
    emit onlineBalanceInfoChanged();
}

void QVTImportReviewController::setDisplayTimeZone(const QTimeZone &zone)
{
    m_displayTimeZone = zone;
    emit onlineBalanceInfoChanged();
}

// Gives nothing without a balance, the amount alone without a valid date, and otherwise the amount
// with its day.
std::optional<QString> QVTImportReviewController::onlineBalanceInfo() const
{
    if (!m_onlineLedgerBalance)
        return std::nullopt;
    const QVTCurrency *currency = m_selectedAccount ? m_selectedAccount->currency() : nullptr;
    // Without an account there is no currency to format by, so the plain number is shown.
    const QString amount = currency ? currency->currencyFormatter().stringFromNumber(*m_onlineLedgerBalance)
                                    : m_onlineLedgerBalance->toString();
    if (!m_onlineLedgerBalanceDate.isValid())
        return qvtLocalizedString(QStringLiteral("Online balance is %1")).arg(amount);
    mirvo::DateFormatter dates(m_displayLocale ? *m_displayLocale : mirvo::Locale::current());
    dates.setDateStyle(mirvo::DateFormatter::Style::Short);
    dates.setTimeStyle(mirvo::DateFormatter::Style::None);
    // Only the day is printed, and the zone can decide which day a moment near midnight falls on.
    if (m_displayTimeZone)
        dates.setTimeZone(*m_displayTimeZone);
    return qvtLocalizedString(QStringLiteral("Online balance is %1 as of %2")).arg(amount, dates.format(m_onlineLedgerBalanceDate));
}

void QVTImportReviewController::setExistingItemsSortAscending(bool ascending)
{
    if (m_sortAscending == ascending)
        return;
    m_sortAscending = ascending;
    // Only the order changes. Ticks and counterparts are kept by item, not by row, so they survive
    // the sort.
    QList<QVTLineItem *> pending = m_pending->visibleLineItems();
    sortPendingLineItems(pending);
    m_pending->setVisibleLineItems(pending);
    emit pendingLineItemsChanged();
}

void QVTImportReviewController::sortPendingLineItems(QList<QVTLineItem *> &lineItems) const
{
    std::stable_sort(lineItems.begin(), lineItems.end(), [this](const QVTLineItem *a, const QVTLineItem *b) {
        // Descending order swaps the operands instead of negating the comparison, because the sort
        // needs equal keys to compare as not less either way. Items with equal keys keep their
        // present order in both directions.
        return m_sortAscending ? QVTRegisterKey::of(a) < QVTRegisterKey::of(b) : QVTRegisterKey::of(b) < QVTRegisterKey::of(a);
    });
}

// m_existingLineItems is a copy of the account's list, so this has to run again after whatever may
// add, remove or reorder items there.
void QVTImportReviewController::refreshExistingLineItems()
{
    m_existingLineItems = m_selectedAccount ? m_selectedAccount->orderedLineItems() : QList<QVTLineItem *>();
    emit existingLineItemsChanged();
}

// Rebuilds the pending items for the current account: stops an earlier run, removes its items,
// filters the file's items, has the operation insert them and hands the result on for matching. It
// returns only when the run has ended.
void QVTImportReviewController::prepareImportTransactions()
{
    if (!m_operationQueue)
        m_operationQueue = std::make_unique<mirvo::OperationQueue>();
    // An earlier run must not report progress or a finish for items that are about to be replaced.
    for (const auto &operation : m_operationQueue->operations())
        if (auto *insert = dynamic_cast<QVTImportLineItemsOperation *>(operation.get()))
            insert->setDelegate(nullptr);
    m_operationQueue->cancelAllOperations();
    // Comes after the cancel on purpose: even when there is nothing to prepare, a run for the
    // former account is stopped.
    if (!m_scratchPadAccount || m_importTransactions.isEmpty())
        return;
    // A cancelled earlier run owns the scratch pad until it has stopped.
    m_operationQueue->waitUntilAllOperationsAreFinished();

    // Pending items of an earlier preparation (another account) go.
    for (QVTLineItem *old : m_pending->visibleLineItems())
        if (old && old->transaction() && !old->isDeleted())
            QVTAccountsPackage::deleteTransactionInContext(old->transaction(), nullptr);
    // The list, the ticks and the counterparts all refer to the items just deleted, so they are
    // emptied together before new ones arrive.
    m_pending->setVisibleLineItems({});
    m_ticked.clear();
    m_counterparts.clear();

    // A cash or bank account takes none of a file's investment actions.
    QList<QVariantMap> items;
    // The test is made anew for each account. The full list stays in m_importTransactions, so
    // choosing an investment account later brings the skipped actions back.
    const bool holdsSecurities = m_scratchPadAccount->supportsSecurityLineItems();
    for (qsizetype i = 0; i < m_importTransactions.size(); ++i)
        if (holdsSecurities || !m_investmentActions.value(i))
            items.append(m_importTransactions.at(i));
    // The old rows are gone even though no new ones follow, so the table has to hear of it.
    if (items.isEmpty()) {
        emit pendingLineItemsChanged();
        return;
    }
    emit preparingDidBegin(QStringLiteral("Preparing Transactions"), int(items.size()));
    // Works on the filtered items, so skipped investment actions do not take part, and is done
    // before the operation starts on the same items.
    QVTPendingTransactions::createSecurityEntitiesFromImportedTransactionDictionaries(items, m_scratchPadAccount);
    // Items that carry an import distribution get the model's value under a second key; the others
    // are left as they are.
    for (QVariantMap &item : items)
        if (item.contains(K::importSecurityDistributionType))
            item.insert(K::securityDistribution,
                        securityDistributionFromImportDistribution(item.value(K::importSecurityDistributionType).toInt()));

    auto operation = std::make_shared<QVTImportLineItemsOperation>();
    auto delegate = std::make_shared<Preparation>(this);
    operation->setItemsToImport(std::move(items));
    operation->setAccount(m_scratchPadAccount);
    operation->setDelegate(delegate);
    m_operationQueue->addOperation(operation);
    // Serving only the run's callbacks: no event-loop turn processes the
    // scratch pad's changes while the worker writes into it.
    operation->waitUntilFinishedServingCallbacks();
    operation->setDelegate(nullptr);
    emit preparingDidEnd();
    // The flag is read after the wait, so a run that ended without reporting its finish adds
    // nothing to the review.
    if (delegate->finished)
        insertLineItemsOperationDidFinish(*operation);
}

// Takes over what the operation inserted. An error is only logged, and the items that did get in
// are still shown. Matching comes last because it reads the list of visible items set here.
void QVTImportReviewController::insertLineItemsOperationDidFinish(QVTImportLineItemsOperation &operation)
{
    if (operation.error())
        qCWarning(qvtfLogCategory) << "preparing the imported items failed:" << operation.error().localizedDescription();
    m_pending->setMainAccountsPackage(m_documentPackage);
    m_pending->setPrimaryAccount(operation.account());
    QList<QVTLineItem *> pending = operation.newInsertedLineItems();
    sortPendingLineItems(pending);
    m_pending->setVisibleLineItems(pending);
    m_pending->setOriginalToPendingMappingDictionary(operation.pendingLineItemsToImportDictionaryMap());
    m_pending->updateLineItems(pending, m_pending->templateFeaturePackage(), true);
    autoSelectTransactionsForImport();
}

// Decides the first ticks. An item with a counterpart in the account is left unticked, as it is
// there already; the rest are ticked for import. Earlier ticks and counterparts are dropped.
void QVTImportReviewController::autoSelectTransactionsForImport()
{
    const QList<QVTLineItem *> pending = m_pending->visibleLineItems();
    // While this is set, a document save does not refresh the lists and canImport() is false.
    m_isImporting = true;
    m_ticked.clear();
    m_counterparts.clear();
    setProgress(true, 0, int(pending.size()));
    if (m_selectedAccount && m_scratchPad) {
        // Built once from the account's current items, so the pending items do not each need a
        // pass over the whole register.
        const QVTImportMatchIndex index(m_selectedAccount->orderedLineItems());
        const QVTImportMatchResult result = qvtMatchPendingLineItems(
            pending, index, matchingCalendar(), QDateTime::currentDateTimeUtc(),
            [this, &pending](qsizetype done) {
                if (worthRedrawing(done, pending.size()))
                    setProgress(true, int(done), int(pending.size()));
            });
        // The result runs parallel to the pending list, so the same index serves both.
        for (qsizetype i = 0; i < pending.size(); ++i) {
            if (QVTLineItem *counterpart = result.counterparts.value(i))
                m_counterparts.insert(pending[i], counterpart);
            else
                m_ticked.insert(pending[i]);
        }
    } else {
        // With no account to compare against, nothing can be a duplicate.
        for (QVTLineItem *item : pending)
            m_ticked.insert(item);
    }
    // Lowered before the signals below, so a listener that asks canImport() is not held back by a
    // run already over.
    m_isImporting = false;
    setProgress(false, 0, 0);
    recomputeReadOuts();
    emit pendingLineItemsChanged();
}

void QVTImportReviewController::setProgress(bool visible, int value, int maximum)
{
    emit progressChanged(visible, value, maximum);
}

// Works out the count of ticked items and the balance the account would have after the import.
// From 100.00 with -12.50 and an item whose amount is NaN ticked, the count is 2 and the balance
// 87.50.
void QVTImportReviewController::recomputeReadOuts()
{
    qint64 count = 0;
    Decimal balance = m_selectedAccount ? m_selectedAccount->totalBalance() : Decimal(0);
    for (QVTLineItem *item : m_pending->visibleLineItems()) {
        // Walking the visible items and testing each for its tick leaves out ticks for items no
        // longer shown.
        if (!m_ticked.contains(item))
            continue;
        ++count;
        const Decimal amount = item->accountAmount();
        // When the addition gives no result, the sum so far is kept instead of being lost.
        if (!amount.isNaN())
            balance = QVTCurrency::add(balance, amount).value_or(balance);
    }
    m_objectCount = count;
    // Without an account there is no balance to speak of, which differs from a balance of zero.
    m_balanceAfterImport = m_selectedAccount ? std::optional<Decimal>(balance) : std::nullopt;
    recomputePendingRunningBalances();
    emit readOutsChanged();
}

// Works out the balance to show beside each pending row. If the account stands at 100 before 3
// June and at 150 from 5 June, ticked rows of -20 on 3 June and -30 on 6 June show 80 and 100.
void QVTImportReviewController::recomputePendingRunningBalances()
{
    m_pendingBalances.clear();
    if (!m_selectedAccount)
        return;
    // The pending rows in register order, each after the account's own
    // items up to it and the ticked rows before it.
    QList<QVTLineItem *> pending = m_pending->visibleLineItems();
    // Sorted on a copy and always ascending, whatever order the table shows, because the sums
    // build up from the earliest row.
    std::stable_sort(pending.begin(), pending.end(), [](const QVTLineItem *a, const QVTLineItem *b) {
        return QVTRegisterKey::of(a) < QVTRegisterKey::of(b);
    });
    const QList<QVTLineItem *> &existing = m_existingLineItems;
    auto from = existing.cbegin();
    Decimal ticked(0);
    for (QVTLineItem *item : pending) {
        // The account's own balance after its last item not later than this
        // one: its running balance (the sum up to it where none is kept).
        const QVTRegisterKey key = QVTRegisterKey::of(item);
        // The pending rows ascend, so each search can start where the last one ended. The upper
        // bound puts existing items with an equal key before the pending row.
        from = std::upper_bound(from, existing.cend(), key, [](const QVTRegisterKey &k, const QVTLineItem *line) {
            return k < QVTRegisterKey::of(line);
        });
        Decimal existingBalance(0);
        if (from != existing.cbegin()) {
            const QVTLineItem *before = *(from - 1);
            if (const std::optional<Decimal> kept = before->runningBalance(); kept && !kept->isNaN()) {
                existingBalance = *kept;
            } else {
                // Used when the item before keeps no usable running balance: the amounts are added
                // from the start of the register, skipping NaN.
                for (auto it = existing.cbegin(); it != from; ++it)
                    if (const Decimal amount = (*it)->accountAmount(); !amount.isNaN())
                        existingBalance = QVTCurrency::add(existingBalance, amount).value_or(existingBalance);
            }
        }
        // The row's own amount is added before its balance is stored, so a ticked row includes
        // itself. An unticked row shows the balance without its own amount but with the ticked
        // rows before it.
        if (m_ticked.contains(item)) {
            const Decimal amount = item->accountAmount();
            if (!amount.isNaN())
                ticked = QVTCurrency::add(ticked, amount).value_or(ticked);
        }
        m_pendingBalances.insert(item, QVTCurrency::add(existingBalance, ticked).value_or(existingBalance));
    }
}

std::optional<Decimal> QVTImportReviewController::pendingRunningBalance(const QVTLineItem *pending) const
{
    const auto found = m_pendingBalances.constFind(pending);
    return found != m_pendingBalances.constEnd() ? std::optional<Decimal>(*found) : std::nullopt;
}

// Replaces the whole set of ticks, where setTicked() changes a single one. During a run the
// read-outs are left alone, as they are recomputed at its end.
void QVTImportReviewController::setSelectionLineItems(QSet<QVTLineItem *> ticked)
{
    m_ticked = std::move(ticked);
    if (!m_isImporting)
        recomputeReadOuts();
}

void QVTImportReviewController::setTicked(QVTLineItem *lineItem, bool ticked)
{
    if (!lineItem)
        return;
    if (ticked)
        m_ticked.insert(lineItem);
    else
        m_ticked.remove(lineItem);
    if (!m_isImporting)
        recomputeReadOuts();
}

void QVTImportReviewController::toggleCleared(int senderValue)
{
    QSet<QVTLineItem *> ticked;
    // A value of 1 or more ticks the visible rows; 0 or less clears them.
    if (senderValue >= 1)
        for (QVTLineItem *item : m_pending->visibleLineItems())
            ticked.insert(item);
    setSelectionLineItems(std::move(ticked));
}

// Takes effect at the next matching; ticks and counterparts already worked out are not redone.
void QVTImportReviewController::setMatchingCalendar(const mirvo::Calendar &calendar)
{
    m_matchingCalendar = std::make_unique<mirvo::Calendar>(calendar);
}

// The calendar set by hand comes first, then the scratch pad's, then the current one. The last is
// static because a reference is returned and must outlive the call.
const mirvo::Calendar &QVTImportReviewController::matchingCalendar() const
{
    if (m_matchingCalendar)
        return *m_matchingCalendar;
    static const mirvo::Calendar fallback = mirvo::Calendar::current();
    return m_scratchPad ? m_scratchPad->packageCalendar() : fallback;
}

QVTLineItem *QVTImportReviewController::counterpartForPendingLineItem(const QVTLineItem *pending) const
{
    return m_counterparts.value(pending);
}

// Lists the account's items that match, including ones the matching run gave to another pending
// item, whereas counterpartForPendingLineItem() gives just the one assigned.
QList<QVTLineItem *> QVTImportReviewController::lineItemsMatchingPendingLineItem(QVTLineItem *pending) const
{
    QList<QVTLineItem *> matches;
    if (!pending || !m_scratchPad)
        return matches;
    const QVTImportMatchKeys keys =
        QVTImportMatchKeys::forPendingLineItem(*pending, matchingCalendar(), QDateTime::currentDateTimeUtc());
    // Deleted items are skipped first, since the stored list may be older than a deletion.
    for (QVTLineItem *existing : m_existingLineItems)
        if (existing && !existing->isDeleted() && qvtLineItemMatchesKeys(*existing, keys))
            matches.append(existing);
    return matches;
}

QVTImportSelectionPointers QVTImportReviewController::pendingLineItemsSelected(const QList<QVTLineItem *> &selected) const
{
    QVTImportSelectionPointers pointers;
    if (selected.isEmpty())
        return pointers;
    bool allTicked = true;
    for (QVTLineItem *item : selected) {
        pointers.lineItems += lineItemsMatchingPendingLineItem(item);
        allTicked = allTicked && m_ticked.contains(item);
    }
    // The hint is given only when the whole selection has no match, and its wording depends on
    // whether the selected items are all ticked.
    if (pointers.lineItems.isEmpty())
        pointers.noMatchHint = QString::fromLatin1(allTicked ? kQVTNoMatchCheckedHint : kQVTNoMatchUncheckedHint);
    return pointers;
}

// Sets the account on the other side of each selected transaction. False means that at least one
// item was skipped; the others have still been changed.
bool QVTImportReviewController::changeCategory(const QList<QVTLineItem *> &selected, QVTAccount *account)
{
    bool all = true;
    for (QVTLineItem *item : selected) {
        const QVTTransaction *transaction = item ? item->transaction() : nullptr;
        const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
        const QList<QVTLineItem *> others = item ? item->orderedSiblingLineItems() : QList<QVTLineItem *>();
        // A category can be set only where there is exactly one other line. A transaction split
        // over two categories has two siblings and is skipped, as is one whose type needs a
        // security.
        if (!transaction || (type && type->securityRequired()) || others.size() != 1) {
            all = false;
            continue;
        }
        others.first()->setAccount(account);
    }
    emit pendingLineItemsChanged();
    return all;
}

void QVTImportReviewController::changeTransactionType(const QList<QVTLineItem *> &selected, QVTTransactionType *type)
{
    for (QVTLineItem *item : selected)
        if (item && item->transaction())
            item->transaction()->setTransactionType(type);
    recomputeReadOuts();
    emit pendingLineItemsChanged();
}

// The reverse of the rule in changeCategory(): only transactions whose type needs a security are
// changed, and a skipped item makes the answer false.
bool QVTImportReviewController::changeSecurity(const QList<QVTLineItem *> &selected, QVTSecurity *security)
{
    bool all = true;
    for (QVTLineItem *item : selected) {
        const QVTTransaction *transaction = item ? item->transaction() : nullptr;
        const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
        if (!type || !type->securityRequired()) {
            all = false;
            continue;
        }
        item->setSecurity(security);
    }
    emit pendingLineItemsChanged();
    return all;
}

// The read-outs need no new sum here, as they depend on ticks and amounts, not on the cleared
// mark.
void QVTImportReviewController::markAsCleared(const QList<QVTLineItem *> &selected, bool cleared)
{
    for (QVTLineItem *item : selected)
        if (item)
            item->setCleared(cleared);
    emit pendingLineItemsChanged();
}

// Saves the whole document, whichever item was edited. The lists are refreshed even when the save
// fails, since the edit may already have changed order or amounts. Without a document the answer
// is false and the error is left untouched.
bool QVTImportReviewController::existingLineItemDidEdit(QVTLineItem *, Error *error)
{
    const bool saved = m_documentPackage && m_documentPackage->save(error);
    refreshExistingLineItems();
    recomputeReadOuts();
    return saved;
}

void QVTImportReviewController::pendingLineItemDidEdit(QVTLineItem *lineItem)
{
    m_pending->lineItemDidEdit(lineItem);
    recomputeReadOuts();
}

void QVTImportReviewController::setTransactionCopier(TransactionCopier copier)
{
    m_copier = std::move(copier);
}

// Copies the ticked items one by one and stops at the first failure, leaving the earlier copies in
// place. It relies on import() having checked the account and opened the undo group that takes
// them back.
bool QVTImportReviewController::copyTickedItems(const QList<QVTLineItem *> &ticked, Error *error)
{
    // One moment serves the whole import, for the new transactions as inserted and for the
    // account's last import date.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (qsizetype i = 0; i < ticked.size(); ++i) {
        QVTLineItem *line = m_selectedAccount->insertNewTransaction(now);
        Error copyError;
        // A copier that was set replaces the package's own copy. When no line could be inserted,
        // neither is called and the copy counts as failed.
        const bool copied = line
            && (m_copier ? m_copier(ticked[i], line, true, &copyError)
                         : QVTAccountsPackage::copyTransactionForLineItem(ticked[i], line, true, &copyError));
        if (copied)
            QVTPrimaryAccountImport::recordSecurityPrice(line);
        if (!copied) {
            // The copier's own error goes first; the general sentence with the transaction's title
            // is for a failure that brought none.
            if (error)
                *error = copyError ? copyError
                                   : reviewError(ReviewCopyFailed, QStringLiteral("The imported transaction \"%1\" could not be copied into the account.")
                                                                       .arg(ticked[i]->transaction() ? ticked[i]->transaction()->title() : QString()));
            return false;
        }
        if (worthRedrawing(i + 1, ticked.size()))
            setProgress(true, int(i + 1), int(ticked.size()));
    }
    // Only now do the counterparts of the items left out become cleared.
    for (QVTLineItem *pending : m_pending->visibleLineItems())
        if (!m_ticked.contains(pending))
            if (QVTLineItem *counterpart = m_counterparts.value(pending); counterpart && !counterpart->isDeleted())
                counterpart->setCleared(true);
    // Reached only when the copies have succeeded, and still inside the undo group of import().
    m_selectedAccount->setLastImportDate(now);
    return true;
}

// Imports the ticked items as one step that can be undone. On failure the group is reverted, the
// ticks and pending rows stay as they were, and the error goes both to the caller and into the
// signal.
bool QVTImportReviewController::import(Error *error)
{
    if (!m_selectedAccount || !m_documentPackage) {
        const Error failure = reviewError(ReviewNoAccount, QStringLiteral("Choose the account to import into."));
        if (error)
            *error = failure;
        emit importDidFail(failure);
        return false;
    }
    // Collected from the visible list, so the copies are made in the order shown and ticks without
    // a row are ignored.
    QList<QVTLineItem *> ticked;
    for (QVTLineItem *item : m_pending->visibleLineItems())
        if (m_ticked.contains(item))
            ticked.append(item);
    // Having nothing ticked is no error in itself. Without a refusal the import goes on, marks the
    // counterparts of the unticked items as cleared and saves.
    if (const std::optional<QString> refused = refusal(); refused && ticked.isEmpty()) {
        const Error failure = reviewError(ReviewRefused, *refused);
        if (error)
            *error = failure;
        emit importDidFail(failure);
        return false;
    }

    // Raised before anything is written, so that the save below does not set off a refresh halfway
    // through.
    m_isImporting = true;
    setProgress(true, 0, int(ticked.size()));
    mirvo::ManagedObjectContext *context = m_documentPackage->managedObjectContext();
    // Without undo in the document the import is recorded all the same, on
    // a manager of its own, so that a failure can still be taken back.
    const bool borrowedUndo = !context->undoManager();
    if (borrowedUndo)
        context->setUndoManager(std::make_unique<mirvo::UndoManager>());
    // Read only now, because the manager may have been put in place just above.
    mirvo::UndoManager *undo = context->undoManager();
    undo->beginUndoGrouping();
    m_selectedAccount->beginEditingLineItems();
    Error failure;
    bool done = copyTickedItems(ticked, &failure);
    // Editing is ended on success and on failure alike, before the save or the revert.
    m_selectedAccount->endEditingLineItems();
    // The save inside the group: a failed save is taken back with the rest.
    if (done)
        done = m_documentPackage->save(&failure);
    if (done) {
        // The name is given while the group is still open, and only to an import that is kept.
        undo->setActionName(qvtLocalizedString(QStringLiteral("New Transaction")));
        undo->endUndoGrouping();
    } else {
        undo->revertOpenGroup();
        context->processPendingChanges();
    }
    // Done after the group has been closed or reverted on either path, so the document is left
    // without undo as it was found.
    if (borrowedUndo)
        context->setUndoManager(nullptr);
    m_isImporting = false;
    setProgress(false, 0, 0);
    // Made up for here on both paths, since documentDidSave() returned early while the import was
    // running.
    refreshExistingLineItems();
    if (!done) {
        if (error)
            *error = failure;
        emit importDidFail(failure);
        return false;
    }

    m_pending->clearStoredLearning();
    m_lastImportCount = ticked.size();
    QList<QVTLineItem *> left = m_pending->visibleLineItems();
    // What was imported leaves the review and the unticked rows stay. The ticks are read here, so
    // they may be cleared only afterwards.
    left.removeIf([this](QVTLineItem *item) { return m_ticked.contains(item); });
    m_pending->setVisibleLineItems(left);
    m_ticked.clear();
    recomputeReadOuts();
    emit pendingLineItemsChanged();
    // The signal and then the notification go out last, when the list, the ticks and the read-outs
    // already show the finished state.
    emit importControllerDidFinishImport();
    mirvo::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(QVTImportControllerDidFinishImportNotification), this);
    return true;
}

// Uses the same rule as import(): a refusal counts only with nothing ticked. m_objectCount is the
// number of visible ticked items from the last recomputeReadOuts().
bool QVTImportReviewController::canImport() const
{
    return m_selectedAccount && m_documentPackage && !m_isImporting && !(refusal() && m_objectCount == 0);
}

// Touches the document only when learning was stored during the review. With nothing stored, or no
// document, it succeeds without saving.
bool QVTImportReviewController::cancel(Error *error)
{
    if (!m_pending->didStoreLearning() || !m_documentPackage)
        return true;
    m_pending->clearStoredLearning();
    return m_documentPackage->save(error);
}

qint32 QVTImportReviewController::securityDistributionFromImportDistribution(qint32 distribution)
{
    // The values 1 to 3 pass unchanged and anything else becomes 0, so 2 stays 2 while 7 and -1
    // both give 0.
    return distribution >= 1 && distribution <= 3 ? distribution : 0;
}

QVTLineItem *QVTImportReviewController::insertTransactionFromImportDictionary(const QVariantMap &item,
                                                                              QVTPrimaryAccount *account,
                                                                              QVTImportCachedAccounts &cachedAccounts)
{
    QVTFCAssert(account, QStringLiteral("account can't be nil!"));
    // Checked again after the assertion, so that null is returned and not dereferenced should the
    // assertion let the call go on.
    if (!account)
        return nullptr;
    return QVTPrimaryAccountImport::insertNewTransactionFromImportDictionary(*account, item, cachedAccounts);
}
