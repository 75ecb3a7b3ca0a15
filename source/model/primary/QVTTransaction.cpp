/*
 * Keeps the legs of a booking summing to zero and tells their accounts when its date changes.
 * While m_editingCount is above zero, a balancing request only notes which leg was fixed; the
 * outermost end of editing hands that leg to balance, which adjusts another leg or adds one.
 * m_balancing keeps balance from being entered again by its own changes. balance deletes a
 * transaction without a source account, so a new one needs an open bracket until its account is
 * set. insertNewPlainTransaction works its amounts out beforehand and goes without balance.
 */
#include "primary/QVTTransaction.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountTraits.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTDerivedKeys.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransactionFileAttachment.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "calendar/Calendar.h"
#include "store/EntityKeys.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectCast.h"

#include <QSet>
#include <QTimeZone>
#include <QVarLengthArray>

#include <algorithm>

using namespace mirvo;

namespace {

// Rounds after each addition, so the result can depend on the order of the legs. The callers add
// in line-item order and so reach the same total for the same legs. A failed addition keeps a, a
// failed rounding keeps the unrounded sum.
Decimal roundedSum(const Decimal &a, const Decimal &b)
{
    const Decimal sum = QVTCurrency::add(a, b).value_or(a);
    return QVTCurrency::round(sum).value_or(sum);
}

// The keys a posting reads many times over, looked up once per entity.
struct TransactionKeys
{
    explicit TransactionKeys(const EntityDescription *e = nullptr)
        : lineItems(keyNamed(e, QStringLiteral("lineItems")))
        , currency(keyNamed(e, QStringLiteral("currency")))
        , date(keyNamed(e, QStringLiteral("date")))
        , title(keyNamed(e, QStringLiteral("title")))
        , note(keyNamed(e, QStringLiteral("note")))
        , transactionType(keyNamed(e, QStringLiteral("transactionType")))
    {
    }

    // Borrowed from the entity description, not owned.
    const PropertyDescription *lineItems, *currency, *date, *title, *note, *transactionType;
};

const TransactionKeys &keysOf(const QVTTransaction *transaction)
{
    return entityKeys<TransactionKeys>(transaction->entity());
}

// The legs in the relationship's own order, for callers that do not need the sorting of
// orderedLineItems. The list is a copy, so legs can be added or removed while it is walked.
QList<QVTLineItem *> lineItemsOf(const QVTTransaction *transaction)
{
    const std::vector<ManagedObject *> &members = transaction->toMany(keysOf(transaction).lineItems);
    QList<QVTLineItem *> lineItems;
    lineItems.reserve(qsizetype(members.size()));
    for (ManagedObject *object : members) {
        if (auto *lineItem = objectCast<QVTLineItem>(object))
            lineItems.append(lineItem);
    }
    return lineItems;
}

// The accounts of the line items, each once, in line-item order.
QList<QVTAccount *> accountsOf(const QVTTransaction *transaction)
{
    QList<QVTAccount *> accounts;
    for (QVTLineItem *lineItem : transaction->orderedLineItems()) {
        QVTAccount *account = lineItem->account();
        // Two legs may share an account; listing it twice would make setDate send it each date
        // notice twice.
        if (account && !accounts.contains(account))
            accounts.append(account);
    }
    return accounts;
}

} // namespace

// ---- attributes ---------------------------------------------------------------

void QVTTransaction::setTitle(const QString &title)
{
    setStringValue(keysOf(this).title, title);
    markAsModified();
}

void QVTTransaction::setNote(const QString &note)
{
    setStringValue(keysOf(this).note, note);
    markAsModified();
}

void QVTTransaction::setTitleAndNote(const QString &title, const QString &note)
{
    // Both values go in under one modification stamp, where the separate setters would make two.
    const TransactionKeys &keys = keysOf(this);
    setStringValue(keys.title, title);
    setStringValue(keys.note, note);
    markAsModified();
}

void QVTTransaction::setCheckNumber(std::optional<qint64> number)
{
    setIntegerValue(QStringLiteral("checkNumber"), number);
    markAsModified();
}

QVTTransactionType *QVTTransaction::transactionType() const
{
    return objectCast<QVTTransactionType>(toOne(keysOf(this).transactionType));
}

void QVTTransaction::setTransactionType(QVTTransactionType *type)
{
    setToOne(keysOf(this).transactionType, type);
    markAsModified();
}

QDateTime QVTTransaction::date() const
{
    return dateValue(keysOf(this).date);
}

std::optional<qint64> QVTTransaction::dateInMilliseconds() const
{
    return dateMilliseconds(keysOf(this).date);
}

QVTCurrency *QVTTransaction::currency() const
{
    return objectCast<QVTCurrency>(toOne(keysOf(this).currency));
}

void QVTTransaction::setCurrency(QVTCurrency *newCurrency)
{
    // Setting the same currency again changes nothing and leaves the modification date alone.
    if (newCurrency == currency())
        return;
    setToOne(keysOf(this).currency, newCurrency);
    // Holds balancing back until the loop is through; otherwise the first converted leg could be
    // balanced against legs not yet converted.
    beginEditing();
    for (QVTLineItem *lineItem : orderedLineItems()) {
        // A leg whose account already uses the new currency needs no conversion. Its account
        // amount stays, the rate becomes 1, as balance asserts for such legs, and the transaction
        // amount is left to follow from the two.
        if (lineItem->accountCurrency() == newCurrency)
            lineItem->setTransactionAmount(std::nullopt, Decimal(1), lineItem->accountAmount());
    }
    endEditing();
    markAsModified();
}

bool QVTTransaction::movesToAnotherDay(const QDateTime &oldDate, const QDateTime &newDate) const
{
    // A first date finds no line items booked yet; they are placed as they are booked.
    if (!oldDate.isValid() || !newDate.isValid())
        return false;
    static const Calendar fallback = Calendar::current();
    QVTAccountsPackage *package = accountsPackage();
    // The package's calendar draws the line between days, so the same two times can fall on one
    // day in one time zone and on two in another.
    const Calendar &calendar = package ? package->packageCalendar() : fallback;
    return calendar.startOfDay(oldDate) != calendar.startOfDay(newDate);
}

void QVTTransaction::setDate(const QDateTime &newDate)
{
    const QDateTime oldDate = date();
    if (oldDate.isValid() && newDate.isValid() && oldDate == newDate)
        return;
    // Accounts and legs are collected before the change, so the closing notices go to the same
    // ones as the opening notices.
    const QList<QVTAccount *> accounts = accountsOf(this);
    for (QVTAccount *account : accounts)
        account->transactionDateWillChange();
    const QList<QVTLineItem *> lineItems = orderedLineItems();
    // The accounts must hear of this while date() still gives the old value; once the new date is
    // set, a leg's old place can no longer be worked out from the transaction.
    for (QVTLineItem *lineItem : lineItems) {
        if (QVTAccount *account = lineItem->account())
            account->lineItemOrderKeyWillChange(lineItem);
    }
    setDateValue(keysOf(this).date, newDate);
    for (QVTLineItem *lineItem : lineItems) {
        if (QVTAccount *account = lineItem->account())
            account->lineItemOrderKeyDidChange(lineItem);
    }
    // Comes after the new date is set, so that "its day" is the new day. A change of time within
    // the same day leaves the legs' places within the day alone.
    if (movesToAnotherDay(oldDate, newDate)) {
        for (QVTLineItem *lineItem : lineItems)
            if (auto *primary = dynamic_cast<QVTPrimaryAccount *>(lineItem->account()))
                primary->placeLineItemLastInItsDay(lineItem);
    }
    for (QVTAccount *account : accounts)
        account->transactionDateDidChange();
    // Balances are stale from the earlier of the two dates. Moving from 10 May to 3 May
    // recalculates from 3 May, moving to 20 May from 10 May, because the amount leaves its old
    // place. When the new date is invalid the old one counts.
    QDateTime from = newDate;
    if (oldDate.isValid() && (!from.isValid() || oldDate < from))
        from = oldDate;
    setAccountsNeedBalanceRecalcForDate(from);
    markAsModified();
    if (ManagedObjectContext *context = managedObjectContext(); context && context->recordsUndo())
        context->undoManager()->setActionName(qvtLocalizedString(QStringLiteral("Date Change")));
}

// Refuses a value that is unset, null or not convertible to a valid date. error may be null.
bool QVTTransaction::validateDate(QVariant &value, Error *error) const
{
    if (value.isValid() && !value.isNull() && value.toDateTime().isValid())
        return true;
    if (error)
        *error = qvtMakeErrorNilDateForTransaction(this);
    return false;
}

QVariant QVTTransaction::valueForKey(const QString &key) const
{
    // Stored properties come first, then the derived getters. A key known to neither gives an
    // invalid QVariant and does not reach the base class.
    if (property(key))
        return QVTModelObject::valueForKey(key);
    if (const auto getter = QVTDerivedKeys<QVTTransaction>::find(key))
        return getter(*this);
    return {};
}

bool QVTTransaction::validatesValue(const PropertyDescription *attribute) const
{
    // Goes with validateValue: the date is the one attribute with a rule of its own there, so
    // another rule needs its attribute named here too.
    return attribute == keysOf(this).date;
}

bool QVTTransaction::validateValue(const QString &key, QVariant &value, Error *error)
{
    if (key == QLatin1String("date"))
        return validateDate(value, error);
    return QVTModelObject::validateValue(key, value, error);
}

void QVTTransaction::setAccountsNeedBalanceRecalcForDate(const QDateTime &date)
{
    for (QVTAccount *account : accountsOf(this))
        account->setNeedsBalanceRecalcForDate(date);
}

// ---- line items -----------------------------------------------------------------

QList<QVTLineItem *> QVTTransaction::orderedLineItems() const
{
    QList<QVTLineItem *> lineItems = lineItemsOf(this);
    if (lineItems.size() < 2)
        return lineItems;
    // By creation time, none first, then by unique id. The keys are read
    // once per line item, the time as the kept milliseconds: making and
    // comparing dates at every comparison cost more than the sort.
    struct Keyed
    {
        std::optional<qint64> created;
        QString uniqueID;
        QVTLineItem *lineItem;
    };
    QVarLengthArray<Keyed, 8> keyed;
    for (QVTLineItem *lineItem : std::as_const(lineItems))
        keyed.append({lineItem->creationMilliseconds(), lineItem->uniqueID(), lineItem});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        // The unique id settles equal times and keeps the order the same at each read. Legs with
        // no time and id c, time 5 and id b, time 5 and id a come out as c, a, b.
        if (a.created != b.created)
            return !a.created || (b.created && *a.created < *b.created);
        return a.uniqueID < b.uniqueID;
    });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        lineItems[i] = keyed[i].lineItem;
    return lineItems;
}

bool QVTTransaction::isSplit() const
{
    // Counts the relationship directly, without building a list. balance relies on this to know
    // whether a fixed leg has just one counterpart.
    return toMany(keysOf(this).lineItems).size() > 2;
}

// Picks among the legs on accounts of role 1, starting with the first. A negative leg replaces any
// larger pick; a positive one replaces only a smaller positive pick. So 100, -30, -80 gives -80,
// and 20, 50 gives 50. Without such a leg the result is null, after an assertion.
QVTLineItem *QVTTransaction::mainLineItem() const
{
    QVTLineItem *pick = nullptr;
    for (QVTLineItem *lineItem : orderedLineItems()) {
        if (qvtAccountRoleOf(lineItem->account()) != 1)
            continue;
        if (!pick) {
            pick = lineItem;
            continue;
        }
        const Decimal amount = lineItem->transactionAmount();
        const Decimal picked = pick->transactionAmount();
        if ((amount.isNegative() && amount < picked)
            || (amount > Decimal(0) && picked > Decimal(0) && amount > picked))
            pick = lineItem;
    }
    QVTFAssert(pick, QStringLiteral("We should always have a mainLineItem"));
    return pick;
}

QVTLineItem *QVTTransaction::insertNewLineItem()
{
    // Creation times order the legs: a leg made within the same millisecond
    // as an earlier one comes after it all the same.
    qint64 created = QDateTime::currentMSecsSinceEpoch();
    // Ends one past the latest leg unless the clock is already later. With legs at 1000 and 1001
    // and the clock at 1000, the new leg gets 1002.
    for (const QVTLineItem *other : lineItemsOf(this)) {
        if (const std::optional<qint64> made = other->creationMilliseconds(); made && *made >= created)
            created = *made + 1;
    }
    return insertNewLineItemCreatedAt(created);
}

QVTLineItem *QVTTransaction::insertNewLineItemCreatedAt(qint64 created)
{
    QVTLineItem *lineItem = makeLineItemCreatedAt(created);
    if (lineItem)
        markAsModified();
    return lineItem;
}

// Makes and attaches a leg without stamping the transaction as modified, so that
// insertNewPlainTransaction can make several legs and stamp once. Gives null without a context.
QVTLineItem *QVTTransaction::makeLineItemCreatedAt(qint64 created)
{
    ManagedObjectContext *context = managedObjectContext();
    if (!context)
        return nullptr;
    auto *lineItem = context->insertNewObject<QVTLineItem>(QStringLiteral("LineItem"));
    if (!lineItem)
        return nullptr;
    lineItem->setCreationMilliseconds(created);
    lineItem->markAsCreatedAt(created);
    const PropertyDescription *lineItems = keysOf(this).lineItems;
    // Attaches the leg from its own side, through the inverse of the lineItems relationship.
    lineItem->setToOne(lineItems ? lineItems->inverseRelationship() : nullptr, this);
    return lineItem;
}

QVTLineItem *QVTTransaction::lineItemForId(const QString &uniqueID) const
{
    for (QVTLineItem *lineItem : orderedLineItems()) {
        if (lineItem->uniqueID() == uniqueID)
            return lineItem;
    }
    return nullptr;
}

bool QVTTransaction::deleteLineItem(QVTLineItem *lineItem, Error *)
{
    if (!lineItem)
        return true;
    // The remembered leg must not outlive the leg itself, since the end of the bracket would hand
    // the pointer to balance.
    if (lineItem == m_lastFixedLineItem) {
        m_lastFixedLineItem = nullptr;
        m_lastFixedExchangeFlag = false;
    }
    // The account is read and told while the leg is still whole; the pointer is needed again after
    // the deletion.
    QVTAccount *account = lineItem->account();
    if (account)
        account->lineItemDidLeave(lineItem);
    lineItem->setToOne(QStringLiteral("transaction"), nullptr);
    lineItem->setToOne(QStringLiteral("security"), nullptr);
    lineItem->setToOne(QStringLiteral("statement"), nullptr);
    if (ManagedObjectContext *context = managedObjectContext())
        context->deleteObject(lineItem);
    // The account's later balances no longer hold the deleted amount.
    if (account)
        account->setNeedsBalanceRecalcForDate(date());
    // No leg is held fixed here. Inside an open bracket this call records nothing and the
    // balancing waits for the bracket's end. If the last leg on a source account has gone, balance
    // deletes the whole transaction.
    balanceTransactionWithFixedLineItem(nullptr, false, nullptr);
    return true;
}

// ---- editing and balancing ------------------------------------------------------

void QVTTransaction::beginEditing()
{
    ++m_editingCount;
}

void QVTTransaction::endEditingWithFixupLineItem(QVTLineItem *fixUpLineItem)
{
    // A transaction deleted inside the bracket has nothing left to balance, so its count no longer
    // matters.
    if (isDeleted() || isInvalid())
        return;
    QVTFAssert(!fixUpLineItem || fixUpLineItem->transaction() == this,
               QStringLiteral("The fixup line item must belong to this transaction"));
    QVTFAssert(m_editingCount > 0, QStringLiteral("You must call beginEditing before calling endEditing"));
    // An unmatched end must not leave the count below zero, or the next
    // bracket would never balance.
    if (m_editingCount <= 0)
        return;
    // Only the outermost end balances. A leg cannot both keep its amount and take up the
    // difference, so a fixup leg that is also the last fixed leg is passed on as none.
    if (--m_editingCount == 0)
        balanceTransactionWithFixedLineItem(m_lastFixedLineItem, m_lastFixedExchangeFlag,
                                            fixUpLineItem == m_lastFixedLineItem ? nullptr : fixUpLineItem);
}

// Forgets the remembered leg but leaves the count as it is, so the bracket stays open and its end
// balances without a fixed leg unless another is recorded first.
void QVTTransaction::clearEditingHistory()
{
    QVTFAssert(m_editingCount > 0, QStringLiteral("You must call beginEditing before calling endEditing"));
    m_lastFixedLineItem = nullptr;
    m_lastFixedExchangeFlag = false;
}

void QVTTransaction::balanceTransactionWithFixedLineItem(QVTLineItem *fixedLineItem, bool fixedExchangeRate,
                                                         QVTLineItem *fixUpLineItem)
{
    // Changes that balance makes to the legs may lead back here; they must not start a second
    // round.
    if (m_balancing)
        return;
    // Only the fixed leg and its rate flag are noted. A fixUpLineItem passed here is not kept, as
    // the end of the bracket brings its own.
    if (m_editingCount > 0) {
        recordFixedLineItem(fixedLineItem, fixedExchangeRate);
        return;
    }
    balance(fixedLineItem, fixedExchangeRate, fixUpLineItem);
}

// Chooses which edited leg keeps its amount at the end of the bracket. The first one is taken as
// it comes; later a leg on a role 1 account replaces one of another role, and a leg of the same
// role replaces the earlier one. So after a role 1 leg an edited role 2 leg changes nothing, nor
// does a later leg without an account.
void QVTTransaction::recordFixedLineItem(QVTLineItem *lineItem, bool fixedExchangeRate)
{
    if (!lineItem)
        return;
    bool replace = !m_lastFixedLineItem;
    if (!replace && lineItem->account()) {
        const int role = qvtAccountRoleOf(lineItem->account());
        const int lastRole = qvtAccountRoleOf(m_lastFixedLineItem->account());
        replace = (role == 1 && lastRole != 1) || role == lastRole;
    }
    if (replace) {
        m_lastFixedLineItem = lineItem;
        m_lastFixedExchangeFlag = fixedExchangeRate;
    }
}

bool QVTTransaction::hasAtLeastOneSourceAccount() const
{
    const QList<QVTLineItem *> lineItems = lineItemsOf(this);
    return std::any_of(lineItems.begin(), lineItems.end(), [](const QVTLineItem *lineItem) {
        // A deleted leg can still be in the relationship, so it is left out here.
        return !lineItem->isDeleted() && qvtAccountRoleOf(lineItem->account()) == 1;
    });
}

void QVTTransaction::normalizeExchangeRatesForCurrency(QVTCurrency *, const std::optional<Decimal> &)
{
}

bool QVTTransaction::isTransactionBalanced() const
{
    Decimal sum(0);
    for (const QVTLineItem *lineItem : orderedLineItems())
        sum = roundedSum(sum, lineItem->transactionAmount());
    return sum.isZero();
}

// Brings the sum of the legs to zero by changing one leg or adding one. With a fixed leg of -50
// and another of 30 the sum is -20, and the other leg becomes 30 - (-20) = 50.
void QVTTransaction::balance(QVTLineItem *fixed, bool fixedExchangeRate, QVTLineItem *fixUp)
{
    m_balancing = true;
    if (!hasAtLeastOneSourceAccount()) {
        Error error;
        bool deleted = false;
        if (QVTAccountsPackage *package = accountsPackage())
            deleted = package->deleteTransaction(this, &error);
        else
            deleted = QVTAccountsPackage::deleteTransactionInContext(this, &error);
        // There is no error place to hand a failure to, so it is logged. Either way the balancing
        // ends here.
        if (!deleted)
            qCWarning(qvtfLogCategory).noquote()
                << QStringLiteral("Failure to delete invalid transaction error: %1 userInfo: %2")
                       .arg(error.localizedDescription(), QStringList(error.userInfo().keys()).join(QLatin1Char(',')));
        m_balancing = false;
        return;
    }
    // A booking has at least two sides. A leg added here has no account yet, which makes it a
    // likely candidate for the difference below.
    while (toMany(QStringLiteral("lineItems")).size() < 2)
        insertNewLineItem();

    const bool fixUpCanVaryRate = fixUp && fixUp->canVaryExchangeRate();
    QVTCurrency *own = currency();
    Decimal sum(0);
    QSet<QVTCurrency *> foreignCurrencies;
    QVTLineItem *candidate = nullptr;
    bool candidateRate = false;
    const bool split = isSplit();
    for (QVTLineItem *lineItem : orderedLineItems()) {
        if (lineItem->isDeleted())
            continue;
        QVTCurrency *currencyOfAccount = lineItem->accountCurrency();
        if (!currencyOfAccount || currencyOfAccount == own) {
            QVTFAssert(lineItem->exchangeRate().value_or(Decimal(1)) == Decimal(1),
                       QStringLiteral("A LineItem with the same currency as the transaction must have an exchange rate of 1.0"));
        } else if (!foreignCurrencies.contains(currencyOfAccount)) {
            foreignCurrencies.insert(currencyOfAccount);
            const bool fixedRate = fixedExchangeRate && fixed && qvtAccountCurrencyOf(fixed->account()) == currencyOfAccount;
            normalizeExchangeRatesForCurrency(currencyOfAccount, fixedRate ? fixed->exchangeRate() : std::nullopt);
        }
        sum = roundedSum(sum, lineItem->transactionAmount());
        // A leg without account and memo is the preferred one to change: it replaces an earlier
        // pick, and the last such leg wins. Next, when there are just two legs and one is fixed,
        // comes the other one. In a split the legs with an account or memo keep their amounts.
        if (!lineItem->account() && lineItem->memo().isEmpty() && lineItem != fixed && lineItem->canVaryTransactionAmount()) {
            candidate = lineItem;
            candidateRate = false;
        } else if (!split && fixed && lineItem != fixed && lineItem->canVaryTransactionAmount()) {
            candidate = lineItem;
            // A leg that can change only its rate is the last resort. It is taken when nothing has
            // been picked yet, and a later leg of the kinds above still replaces it.
            candidateRate = false;
        } else if (!candidate && lineItem != fixed && lineItem->canVaryExchangeRate()) {
            candidate = lineItem;
            candidateRate = true;
        }
    }
    // A fixup leg named by the caller goes before the pick of the loop, and its own ability to
    // vary the rate decides how it is changed.
    QVTLineItem *absorbing = fixUp ? fixUp : candidate;
    const bool varyRate = fixUp ? fixUpCanVaryRate : candidateRate;
    if (!sum.isZero()) {
        // Books the difference on a leg of its own: a sum of -20 adds a leg of 20. Used when no
        // leg can take the difference or the chosen one refuses it.
        auto newLineItemForDifference = [&] {
            if (QVTLineItem *lineItem = insertNewLineItem())
                lineItem->setTransactionAmount(sum.negated());
        };
        if (!absorbing) {
            newLineItemForDifference();
        } else {
            // Taking the sum off this one leg brings the total to zero. When the subtraction or
            // the rounding fails, the leg's present amount is used.
            const Decimal amount = QVTCurrency::round(QVTCurrency::subtract(absorbing->transactionAmount(), sum)
                                                          .value_or(absorbing->transactionAmount()))
                                       .value_or(absorbing->transactionAmount());
            if (!varyRate) {
                absorbing->setTransactionAmount(amount);
            } else {
                // Here the account amount is to stay, so the new transaction amount has to be met
                // by another rate. r starts empty and is passed to the validation by pointer
                // together with the two amounts; the leg is changed only if the three are
                // accepted.
                std::optional<Decimal> t = amount, r, a = absorbing->accountAmount();
                if (absorbing->validateTransactionAmount(&t, &r, &a, nullptr))
                    absorbing->setTransactionAmount(t, r, a);
                else
                    newLineItemForDifference();
            }
            if (absorbing->accountCurrency() != own)
                normalizeExchangeRatesForCurrency(absorbing->accountCurrency(), std::nullopt);
        }
    }
    // The next bracket starts without a remembered leg. The rate flag can stay, as it counts only
    // together with a leg and is set anew with the next one.
    m_lastFixedLineItem = nullptr;
    m_balancing = false;
}

// ---- attachment ---------------------------------------------------------------------

QVTTransactionFileAttachment *QVTTransaction::fileAttachment() const
{
    return dynamic_cast<QVTTransactionFileAttachment *>(toOne(QStringLiteral("fileAttachment")));
}

QVTTransactionFileAttachment *QVTTransaction::transactionFileAttachmentCreate(bool create)
{
    // An existing attachment is returned whatever create says, so asking to create one does not
    // add a second.
    if (QVTTransactionFileAttachment *attachment = fileAttachment())
        return attachment;
    return create ? QVTTransactionFileAttachment::insertNewFileAttachmentForTransaction(this, managedObjectContext())
                  : nullptr;
}

bool QVTTransaction::deleteFileAttachment(Error *)
{
    QVTTransactionFileAttachment *attachment = fileAttachment();
    if (!attachment)
        return false;
    const QString group = QString::fromLatin1(kQVTTransactionAttachmentsGroup);
    QVTAccountsPackage *package = accountsPackage();
    // The stored file goes first, while the attachment can still name it. It is looked up
    // beforehand, and a failure to delete it is not reported and does not keep the attachment from
    // being deleted.
    if (package && !attachment->fileID().isEmpty() && package->fileNameExistsInGroup(attachment->fileID(), group))
        package->deleteFileNameFromGroup(attachment->fileID(), group, nullptr);
    managedObjectContext()->deleteObject(attachment);
    return true;
}

// ---- creation ---------------------------------------------------------------------

QVTLineItem *QVTTransaction::insertNewTransactionWithPrimaryAcccount(QVTPrimaryAccount *account, const QDateTime &date,
                                                                    ManagedObjectContext *context)
{
    if (!context || !account)
        return nullptr;
    auto *transaction = context->insertNewObject<QVTTransaction>(QStringLiteral("Transaction"));
    if (!transaction)
        return nullptr;
    transaction->markAsCreated();
    // Needed before setCurrency, which opens and closes a bracket of its own: at an outermost end
    // balance would find no source account and delete the new transaction.
    transaction->beginEditing();
    QVTCurrency *currency = qvtAccountCurrencyOf(account);
    QVTFCAssert(currency, QStringLiteral("we don't have a currency to set on the new transaction"));
    transaction->setCurrency(currency);
    transaction->setDate(date.isValid() ? date : QDateTime::currentDateTimeUtc());
    QVTLineItem *first = transaction->insertNewLineItem();
    // The second leg stays without an account, so balance can let it take up the difference when
    // an amount is entered on the first.
    transaction->insertNewLineItem();
    first->setAccount(account);
    transaction->setDefaultTransactionType(account);
    transaction->endEditing();
    return first;
}

void QVTTransaction::setDefaultTransactionType(const QVTPrimaryAccount *account)
{
    QString identifier;
    // Holding securities is tested first and so outweighs the account type number.
    if (qvtAccountHoldsSecurities(account))
        identifier = QStringLiteral("Buy");
    else if (account->accountType() == 2)
        identifier = QStringLiteral("Charge");
    else if (account->accountType() == 1)
        identifier = QStringLiteral("Deposit");
    else
        identifier = QStringLiteral("POS");
    QVTAccountsPackage *package = accountsPackage();
    setTransactionType(package ? package->transactionTypeForIdentifier(identifier)
                               : QVTTransactionType::transactionTypeForIdentifier(identifier, managedObjectContext()));
}

// Tells whether a leg needs no exchange rate and no security handling: it has no account, or an
// account of role 1 or 2 that holds no securities and has the transaction's currency or none. For
// such legs the account amount and the transaction amount are the same figure.
bool QVTTransaction::isPlainLegAccount(const QVTAccount *account, const QVTCurrency *currency)
{
    if (!account)
        return true; // uncategorised
    const int role = qvtAccountRoleOf(account);
    if ((role != 1 && role != 2) || qvtAccountHoldsSecurities(account))
        return false;
    const QVTCurrency *own = qvtAccountCurrencyOf(account);
    return !own || own == currency;
}

QVTLineItem *QVTTransaction::insertNewPlainTransaction(QVTPrimaryAccount *account, const QDateTime &date,
                                                       const Decimal &amount, const QList<PlainLeg> &legs,
                                                       qsizetype absorbingLeg, QVTTransactionType *type,
                                                       ManagedObjectContext *context)
{
    QVTCurrency *currency = qvtAccountCurrencyOf(account);
    // absorbingLeg is an index into legs, with -1 for the account's own leg. Requests outside
    // these bounds, and a booking without legs, are refused.
    if (!context || !currency || qvtAccountRoleOf(account) != 1 || !isPlainLegAccount(account, currency) || legs.isEmpty()
        || absorbingLeg < -1 || absorbingLeg >= legs.size())
        return nullptr;
    // Every leg is checked before anything is inserted, so a refusal leaves the context as it was.
    for (const PlainLeg &leg : legs) {
        if (!isPlainLegAccount(leg.account, currency))
            return nullptr;
    }
    // The amounts as the setters round them, then the balancing's one step:
    // the sum, in the line items' order, taken off the absorbing leg.
    QVarLengthArray<Decimal, 4> amounts;
    // amounts[0] is the account's own leg and leg i sits at i + 1; lineItems below uses the same
    // places.
    amounts.append(QVTCurrency::round(amount).value_or(amount));
    for (const PlainLeg &leg : legs)
        amounts.append(QVTCurrency::round(leg.amount).value_or(leg.amount));
    Decimal sum(0);
    for (const Decimal &value : amounts)
        sum = roundedSum(sum, value);
    if (!sum.isZero()) {
        // The shift by one makes -1 mean the account's own leg. For -100 with legs 60 and 30 the
        // sum is -10: with absorbingLeg 1 the second leg becomes 40, with -1 the own leg becomes
        // -90.
        Decimal &absorbing = amounts[absorbingLeg + 1];
        absorbing = QVTCurrency::round(QVTCurrency::subtract(absorbing, sum).value_or(absorbing)).value_or(absorbing);
    }

    auto *transaction = context->insertNewObject<QVTTransaction>(QStringLiteral("Transaction"));
    if (!transaction)
        return nullptr;
    // One reading of the clock for the ids, creation times and the stamp.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    transaction->markAsCreatedAt(now);
    // Nothing may balance before every leg is booked. Without line items
    // yet, the currency and date move nothing else: they are set as values.
    transaction->beginEditing();
    const TransactionKeys &keys = keysOf(transaction);
    transaction->setToOne(keys.currency, currency);
    const QDateTime when = date.isValid() ? date : QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc());
    transaction->setDateValue(keys.date, when);
    // A new transaction has no legs yet: theirs are the next milliseconds.
    QVarLengthArray<QVTLineItem *, 4> lineItems;
    // One leg more than legs holds, as the account's own comes first. With now at 1000 and two
    // legs the times are 1000, 1001 and 1002, so orderedLineItems later returns them in this
    // order.
    for (qsizetype i = 0; i <= legs.size(); ++i)
        lineItems.append(transaction->makeLineItemCreatedAt(now + i)); // marked modified once, below
    lineItems[0]->bookPlainLeg(account, amounts[0]);
    for (qsizetype i = 0; i < legs.size(); ++i) {
        lineItems[i + 1]->bookPlainLeg(legs[i].account, amounts[i + 1]);
        if (legs[i].memo)
            lineItems[i + 1]->setMemo(*legs[i].memo);
    }
    if (type)
        transaction->setToOne(keys.transactionType, type); // stamped once, below
    else
        transaction->setDefaultTransactionType(account);
    // Balanced by construction: the bracket closes without balancing again.
    transaction->clearEditingHistory();
    // Lowered directly, because endEditingWithFixupLineItem would run balance on reaching zero. It
    // follows clearEditingHistory, which asserts that a bracket is still open.
    --transaction->m_editingCount;
    // The date was stored without setDate, which would have asked the accounts for this
    // recalculation, so it is done here.
    account->setNeedsBalanceRecalcForDate(when);
    for (const PlainLeg &leg : legs) {
        // The account's own recalculation has just been asked for, and a leg without an account
        // has none to ask.
        if (leg.account && leg.account != account)
            leg.account->setNeedsBalanceRecalcForDate(when);
    }
    // Uses the same clock reading as the creation stamp, so a new transaction does not look edited
    // after it was made.
    transaction->markAsModifiedAt(now);
    return lineItems[0];
}
