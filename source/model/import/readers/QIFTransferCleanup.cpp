/*
 * Walks the registers in order and matches each transaction or split that looks like a transfer
 * against legs still waiting from other registers. A leg that finds no partner and has a date, an
 * amount and a category starts waiting itself, in a bucket keyed by its date. The buckets hold
 * pointers to legs, and whole-transaction legs point straight into the registers' own vectors, so
 * those vectors must not grow or move while the first pass runs. Matches only leave marks in the
 * maps, and a second pass then rebuilds the transaction lists without the marked ones.
 */
#include "readers/QIFTransferCleanup.h"

#include "QVTImportDictionaryKeys.h"

#include "base/StringUtils.h"
#include "decimal/Decimal.h"

#include <QDateTime>

#include <algorithm>

using mirvo::Decimal;

namespace QIFTransferCleanupDetail {

// These keys share the maps with the imported fields. They therefore count when placeTransaction
// compares how much two legs say, and those written here stay on the transactions that are kept.
const QString kLegRootAccountID = QStringLiteral("rootAccountID");
const QString kLegUniqueID = QStringLiteral("uniqueID");
const QString kLegDelete = QStringLiteral("delete");
const QString kLegDeleteID = QStringLiteral("deleteID");
const QString kLegAccount = QStringLiteral("account");
const QString kLegOriginal = QStringLiteral("originalTransactionTypeName");

// The key of a leg's day: legs of different days never pair.
QString legDayKey(const QVariant &date)
{
    // The key is the exact instant, so two date-times on one calendar day but at different hours
    // fall into different buckets. legSameDay compares date-times the same way, and the two have
    // to agree or matching legs would never meet.
    if (date.typeId() == QMetaType::QDateTime)
        return QString::number(date.toDateTime().toMSecsSinceEpoch());
    // The prefix keeps text dates apart from instants: the text "86400000" becomes "s86400000" and
    // cannot share a bucket with the date-time one day after the epoch.
    if (date.isValid())
        return u's' + date.toString();
    return QString();
}

bool legSameDay(const QVariantMap &a, const QVariantMap &b)
{
    const QVariant da = a.value(QVTImportKey::date);
    const QVariant db = b.value(QVTImportKey::date);
    // Dates of different types never match, even if they print alike, and a leg without a date
    // matches nothing.
    if (!da.isValid() || !db.isValid() || da.typeId() != db.typeId())
        return false;
    if (da.typeId() == QMetaType::QDateTime)
        return da.toDateTime() == db.toDateTime();
    return da.toString() == db.toString();
}

std::optional<Decimal> legAmountOf(const QVariantMap &dictionary)
{
    const QVariant amount = dictionary.value(QVTImportKey::amount);
    // A missing amount is kept distinct from zero, so two legs that both lack one are neither
    // equal nor negated.
    if (!amount.isValid())
        return std::nullopt;
    return amount.value<Decimal>();
}

bool legNegatedAmount(const QVariantMap &a, const QVariantMap &b)
{
    const auto x = legAmountOf(a);
    const auto y = legAmountOf(b);
    // Legs of -50 and 50 pass here. Zero passes both this test and legEqualAmount.
    return x && y && *x == y->negated();
}

bool legEqualAmount(const QVariantMap &a, const QVariantMap &b)
{
    const auto x = legAmountOf(a);
    const auto y = legAmountOf(b);
    return x && y && *x == *y;
}

// Both present and equal ignoring letter case.
bool legNameMatch(const QVariantMap &a, const QString &keyA, const QVariantMap &b, const QString &keyB)
{
    const auto x = a.constFind(keyA);
    const auto y = b.constFind(keyB);
    return x != a.constEnd() && y != b.constEnd() && x->toString().compare(y->toString(), Qt::CaseInsensitive) == 0;
}

// Both present and equal, letter case counting.
bool legExactMatch(const QVariantMap &a, const QString &keyA, const QVariantMap &b, const QString &keyB)
{
    const auto x = a.constFind(keyA);
    const auto y = b.constFind(keyB);
    return x != a.constEnd() && y != b.constEnd() && x->toString() == y->toString();
}

bool legHasValidTransferType(const QVariantMap &leg)
{
    // A leg without a type is not held back by it, so for such legs equal amounts are enough on
    // the type side.
    if (!leg.contains(QVTImportKey::transactionTypeName))
        return true;
    const QString type = leg.value(QVTImportKey::transactionTypeName).toString();
    for (const char *name : {"Move Shares", "Sell", "Transfer"}) {
        if (type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    const QString original = leg.value(kLegOriginal).toString();
    // Any x in the original name counts, wherever it stands, so "BuyX" and "SellX" qualify
    // although "Buy" is not in the list above.
    return original.contains(u'x', Qt::CaseInsensitive);
}

bool legIsSplitYes(const QVariantMap &leg)
{
    return leg.value(QVTImportKey::isSplit).toBool();
}

QVariantList legSplitsOf(const QVariantMap &dictionary)
{
    return dictionary.value(QVTImportKey::splits).toList();
}

bool legHasSplits(const QVariantMap &dictionary)
{
    const auto found = dictionary.constFind(QVTImportKey::splits);
    return found != dictionary.constEnd() && !found->toList().isEmpty();
}

bool legFundPair(const QVariantMap &a, const QVariantMap &b)
{
    const QString x = a.value(kLegOriginal).toString();
    const QString y = b.value(kLegOriginal).toString();
    // Letter case counts here, unlike in checkSplits, and a leg without an original name never
    // forms such a pair.
    return (x == QLatin1String("SellX") && y == QLatin1String("BuyX"))
           || (x == QLatin1String("BuyX") && y == QLatin1String("SellX"));
}

// Whether a split of a waiting leg already accounts for the transaction.
bool legAccountedForInSplits(const QVariantMap &a, const QVariantList &splits)
{
    // The split is expected to carry the date and account of its waiting transaction already,
    // which stampWaitingSplits puts there. Without that date legSameDay would reject it.
    const QString type = a.value(QVTImportKey::transactionTypeName).toString();
    const bool transferType = a.contains(QVTImportKey::transactionTypeName)
                              && (type == QLatin1String("Move Shares") || type == QLatin1String("Sell")
                                  || type == QLatin1String("SellX") || type == QLatin1String("Transfer"));
    for (const QVariant &value : splits) {
        const QVariantMap s = value.toMap();
        if (!legSameDay(a, s))
            continue;
        // With opposite amounts both names must cross over: a transaction of Savings with category
        // Checking fits a split of Checking with category Savings. With equal amounts one fitting
        // name is enough, but then the transaction needs one of the transfer types above, in exact
        // case.
        const bool found = (legNegatedAmount(a, s) && legExactMatch(s, QVTImportKey::category, a, kLegAccount)
                            && legExactMatch(s, kLegAccount, a, QVTImportKey::category))
                           || (legEqualAmount(a, s) && transferType
                               && (legExactMatch(s, QVTImportKey::category, a, kLegAccount)
                                   || legExactMatch(s, QVTImportKey::category, a, QVTImportKey::category)
                                   || legExactMatch(s, kLegAccount, a, QVTImportKey::category)));
        if (!found)
            continue;
        // The transaction's own side of the transfer does not account for it.
        if (legExactMatch(s, kLegAccount, a, kLegAccount))
            continue;
        return true;
    }
    return false;
}

} // namespace QIFTransferCleanupDetail

using namespace QIFTransferCleanupDetail;

bool QIFTransferCleanup::isTransferTransaction(QVariantMap &transaction, bool changeCategoryName)
{
    const auto category = transaction.constFind(QVTImportKey::category);
    bool transfer = false;
    // The category decides whenever it is present, even when empty; the check number is looked at
    // only when there is no category key at all.
    if (category != transaction.constEnd()) {
        const QString text = category->toString();
        transfer = category->typeId() == QMetaType::QString && !text.isEmpty() && text.startsWith(u'[')
                   && text.endsWith(u']');
    } else {
        transfer = transaction.contains(QVTImportKey::checkNumber);
    }
    if (transfer && changeCategoryName && category != transaction.constEnd()) {
        // The name is taken before the map changes, because the iterator must not be used after
        // the insert or remove below. Once the brackets are gone, a second call would no longer
        // see a transfer, so the caller has to keep the result of the first.
        const QString renamed = QIFUtilities::convertToMirvoTransferCategory(category->toString());
        if (transaction.contains(kLegAccount) && renamed == transaction.value(kLegAccount).toString())
            transaction.remove(QVTImportKey::category);
        else
            transaction.insert(QVTImportKey::category, renamed);
    }
    return transfer;
}

void QIFTransferCleanup::removeSplitsThatTransferToTransaction(QVariantMap &transaction)
{
    // Without an account of its own the transaction has nothing to compare the splits with, so
    // they all stay.
    if (!legHasSplits(transaction) || !transaction.contains(kLegAccount))
        return;
    QVariantList splits = legSplitsOf(transaction);
    const qsizetype before = splits.size();
    splits.removeIf([&transaction](const QVariant &value) {
        const QVariantMap split = value.toMap();
        return split.value(QVTImportKey::transfer).toBool() && legExactMatch(split, QVTImportKey::category, transaction, kLegAccount);
    });
    // This can leave one split or none. One that is left is folded into the transaction by
    // checkTransactionForSingleSplit, which therefore has to run afterwards.
    if (splits.size() != before)
        transaction.insert(QVTImportKey::splits, splits);
}

void QIFTransferCleanup::checkTransactionForSingleSplit(QVariantMap &transaction)
{
    const QVariantList splits = legSplitsOf(transaction);
    if (splits.size() != 1)
        return;
    const QVariantMap split = splits.constFirst().toMap();
    // A category the transaction already has wins over that of the split.
    if (split.contains(QVTImportKey::category) && transaction.value(QVTImportKey::category).toString().isEmpty()) {
        transaction.insert(QVTImportKey::category, split.value(QVTImportKey::category));
        // A single split to an account is a transfer to it all the same.
        if (split.value(QVTImportKey::transfer).toBool())
            transaction.insert(QVTImportKey::categoryIsTransfer, true);
    }
    // The list is emptied even if no category was taken over, so the transaction counts as unsplit
    // from here on.
    transaction.insert(QVTImportKey::splits, QVariantList());
}

QIFTransferCleanup::Leg &QIFTransferCleanup::putOnList(Leg leg)
{
    // The leg is stored first and only then pointed to, since the buckets need the address inside
    // the deque and not that of the argument.
    Leg &stored = m_legs.emplace_back(std::move(leg));
    // The bucket is found again from the date in takeOffList, so the date of a leg must not change
    // while it waits.
    m_openByDay[legDayKey(stored.dictionary().value(QVTImportKey::date))].push_back(&stored);
    // Only whole transactions need stamping; checkSplits gives a split record its date before it
    // gets here.
    if (!stored.isSplitRecord() && legHasSplits(*stored.transaction))
        m_unstamped.push_back(&stored);
    return stored;
}

void QIFTransferCleanup::takeOffList(Leg &leg)
{
    if (!leg.onList)
        return;
    // The leg itself stays in m_legs, and stampWaitingSplits drops it from m_unstamped later when
    // it sees this flag.
    leg.onList = false;
    const auto bucket = m_openByDay.find(legDayKey(leg.dictionary().value(QVTImportKey::date)));
    if (bucket != m_openByDay.end())
        std::erase(*bucket, &leg);
}

void QIFTransferCleanup::markDeleted(QVariantMap &leg)
{
    // The flag alone would not remove a partner, because the flags of its register were already
    // collected when that register ended. The ID lets the last pass find it. For a split record
    // the marks land on the copy, so the transaction that holds the split stays.
    const QString deleteID = qvtfGenerateUniqueId();
    leg.insert(kLegDelete, true);
    leg.insert(kLegDeleteID, deleteID);
    m_deleteIDs.insert(deleteID);
}

// Waiting transactions of other registers give their splits their own date
// and account, so that a split can be compared as a leg of its account.
void QIFTransferCleanup::stampWaitingSplits(const QString &registerID)
{
    std::erase_if(m_unstamped, [&registerID](Leg *leg) {
        QVariantMap &waiting = *leg->transaction;
        // Legs taken off are dropped here, while those of the current register are kept back and
        // get stamped when a transaction of another register comes by.
        if (!leg->onList || waiting.value(kLegRootAccountID).toString() == registerID)
            return !leg->onList;
        QVariantList splits = legSplitsOf(waiting);
        const QVariant date = waiting.value(QVTImportKey::date);
        const QVariant account = waiting.value(kLegAccount);
        for (QVariant &value : splits) {
            QVariantMap split = value.toMap();
            split.insert(QVTImportKey::date, date);
            if (account.isValid())
                split.insert(kLegAccount, account);
            else
                split.remove(kLegAccount);
            // The list holds copies, so the changed split has to be written back into it, and the
            // list into the transaction below.
            value = split;
        }
        waiting.insert(QVTImportKey::splits, splits);
        leg->stamped = true;
        return true;
    });
}

bool QIFTransferCleanup::accountedForInSplitsOfTransfers(const QVariantMap &transaction)
{
    const QString registerID = transaction.value(kLegRootAccountID).toString();
    // Stamping has to come before the search, as the splits can only be compared once they carry a
    // date and an account.
    stampWaitingSplits(registerID);
    const auto bucket = m_openByDay.constFind(legDayKey(transaction.value(QVTImportKey::date)));
    if (bucket == m_openByDay.constEnd())
        return false;
    for (Leg *leg : *bucket) {
        // Split records are passed over because their split is already in the list of the waiting
        // transaction, and a transfer within the same register is not looked for.
        if (leg->isSplitRecord() || leg->transaction->value(kLegRootAccountID).toString() == registerID)
            continue;
        if (legHasSplits(*leg->transaction) && legAccountedForInSplits(transaction, legSplitsOf(*leg->transaction)))
            return true;
    }
    return false;
}

bool QIFTransferCleanup::transferInfoMatchesTransfer(const QVariantMap &a, Leg &leg)
{
    QVariantMap &b = leg.dictionary();
    // A split record is compared as a plain leg of its transaction's account.
    if (leg.isSplitRecord() && leg.mainTransaction->contains(kLegAccount)) {
        // This changes the waiting record for good, not just for this comparison. Clearing the
        // split mark also lets checkSplits treat the record as a plain partner.
        b.insert(QVTImportKey::isSplit, 0);
        b.insert(kLegAccount, leg.mainTransaction->value(kLegAccount));
    }
    if (!legSameDay(a, b))
        return false;
    const bool negated = legNegatedAmount(a, b);
    const bool equal = legEqualAmount(a, b);
    const bool transferType = legHasValidTransferType(a) || legHasValidTransferType(b);
    const bool accountToCategory = legNameMatch(a, kLegAccount, b, QVTImportKey::category);
    const bool categoryToAccount = legNameMatch(a, QVTImportKey::category, b, kLegAccount);
    // For splits one fitting name is enough, and both may even name the same category, since a
    // split often says less than a whole transaction.
    if (legIsSplitYes(a) || legIsSplitYes(b)) {
        const bool names = accountToCategory || legNameMatch(a, QVTImportKey::category, b, QVTImportKey::category)
                           || categoryToAccount;
        return names && (negated || (equal && transferType));
    }
    // Plain legs must name each other: -50 in Checking with category Savings matches 50 in Savings
    // with category Checking. If both amounts were 50, at least one leg would also need a valid
    // transfer type.
    if (accountToCategory && categoryToAccount && (negated || (equal && transferType)))
        return true;
    const auto checkA = a.constFind(QVTImportKey::checkNumber);
    const auto checkB = b.constFind(QVTImportKey::checkNumber);
    // An equal check number makes up for one missing name. Zero is excluded, which also covers
    // check numbers that are not numeric, since toInt gives 0 for them.
    return checkA != a.constEnd() && checkB != b.constEnd() && checkA->toInt() == checkB->toInt()
           && checkA->toInt() != 0 && (equal || negated) && (accountToCategory || categoryToAccount);
}

QIFTransferCleanup::Leg *QIFTransferCleanup::matchingTransfer(QVariantMap &leg, const QVariantMap *mainTransaction)
{
    const auto bucket = m_openByDay.constFind(legDayKey(leg.value(QVTImportKey::date)));
    if (bucket == m_openByDay.constEnd())
        return nullptr;
    const QString registerID = leg.value(kLegRootAccountID).toString();
    const QString mainRegisterID = mainTransaction ? mainTransaction->value(kLegRootAccountID).toString() : QString();
    for (Leg *open : *bucket) {
        const QString openRegister = open->dictionary().value(kLegRootAccountID).toString();
        // A partner has to come from another register, so the leg must carry its register's ID
        // before this is called.
        if (openRegister == registerID || (mainTransaction && openRegister == mainRegisterID))
            continue;
        if (!transferInfoMatchesTransfer(leg, *open))
            continue;
        // checkSplits marks a partner without taking it off the list, so this test keeps a marked
        // transaction from being paired a second time.
        if (open->dictionary().value(kLegDelete).toBool() && !open->isSplitRecord())
            continue;
        // The first match in waiting order wins, which makes the result depend on the order of
        // registers and transactions.
        return open;
    }
    return nullptr;
}

void QIFTransferCleanup::placeTransaction(QVariantMap &transaction)
{
    // This runs even if a partner turns up, because it also stamps the waiting splits. The result
    // matters only when there is no partner.
    const bool accounted = accountedForInSplitsOfTransfers(transaction);
    Leg *partner = matchingTransfer(transaction, nullptr);
    if (!accounted && !partner) {
        // A transaction lacking any of these fields is kept but never waits, for example one whose
        // category was removed because it named its own account.
        if (transaction.contains(QVTImportKey::date) && transaction.contains(QVTImportKey::amount)
            && transaction.contains(QVTImportKey::category)) {
            transaction.insert(kLegUniqueID, qvtfGenerateUniqueId());
            Leg leg;
            leg.transaction = &transaction;
            putOnList(std::move(leg));
        }
        return;
    }
    if (!partner)
        return; // accounted for by a waiting split: it stays, and does not wait
    QVariantMap &other = partner->dictionary();
    // In a sale in one register that pays for a purchase in another, both legs are real
    // transactions. Both stay and only lose the category that linked them.
    if (legFundPair(transaction, other)) {
        transaction.remove(QVTImportKey::category);
        other.remove(QVTImportKey::category);
    } else {
        // The leg that says less goes: fewer keys and splits, or no splits
        // against a leg that has them.
        // The transfer mark of a category is no field the file wrote.
        auto fields = [](const QVariantMap &leg) { return leg.size() - (leg.contains(QVTImportKey::categoryIsTransfer) ? 1 : 0); };
        // On equal content the later leg goes, because the waiting one carries the extra unique
        // ID. If both have a date, amount, category and account, mine is 4 plus the register ID,
        // so 5, and theirs is 6.
        const qsizetype mine = fields(transaction) + legSplitsOf(transaction).size();
        const qsizetype theirs = fields(other) + (partner->isSplitRecord() ? 1 : 0) + legSplitsOf(other).size();
        const bool mineHasSplits = legHasSplits(transaction);
        // Splits outweigh the count. An unsplit transaction that matches a split record is dropped
        // however many fields it has, so the split transaction keeps its detail.
        const bool dropMine = mine < theirs || (legHasSplits(other) && !mineHasSplits)
                              || (partner->isSplitRecord() && legHasSplits(*partner->mainTransaction) && !mineHasSplits);
        // The current register has not ended yet, so the plain flag is enough and no ID is needed.
        if (dropMine)
            transaction.insert(kLegDelete, true);
        else
            markDeleted(other);
    }
    // This holds for the fund pair too: once paired, a leg must not be matched by another
    // transaction.
    takeOffList(*partner);
}

// One transfer may be written as several splits on one side and a single amount on the other.
// Splits of -30 and -20 to Savings become one record of -50, which can then match a single leg of
// 50. The result keeps the other fields of the first transfer split of its category.
QVariantList QIFTransferCleanup::splitsByCombiningSplitsWithMatchingCategories(const QVariantList &splits)
{
    QVariantList combined;
    std::vector<bool> gathered(size_t(splits.size()), false);
    for (qsizetype i = 0; i < splits.size(); ++i) {
        const QVariantMap split = splits.at(i).toMap();
        if (gathered[size_t(i)] || !split.value(QVTImportKey::transfer).toBool() || !split.contains(QVTImportKey::category))
            continue;
        const QString category = split.value(QVTImportKey::category).toString();
        Decimal sum;
        // The search starts at 0 and not at i, so an earlier split with the same category but
        // without the transfer mark is added in as well.
        for (qsizetype j = 0; j < splits.size(); ++j) {
            const QVariantMap other = splits.at(j).toMap();
            if (gathered[size_t(j)] || !other.contains(QVTImportKey::category)
                || other.value(QVTImportKey::category).toString() != category)
                continue;
            gathered[size_t(j)] = true;
            // A split without an amount adds nothing but still counts as gathered.
            if (const auto amount = legAmountOf(other))
                sum += *amount;
        }
        QVariantMap copy = split;
        copy.insert(QVTImportKey::amount, QVariant::fromValue(sum));
        combined.append(copy);
    }
    return combined;
}

void QIFTransferCleanup::checkSplits(const QVariantList &splits, QVariantMap &transaction)
{
    for (const QVariant &value : splits) {
        // The record is a copy, so the date and register ID added here do not reach the splits
        // stored in the transaction.
        QVariantMap record = value.toMap();
        if (transaction.contains(QVTImportKey::date))
            record.insert(QVTImportKey::date, transaction.value(QVTImportKey::date));
        // matchingTransfer skips the legs of this register by comparing this ID, so it has to be
        // set before the search.
        record.insert(kLegRootAccountID, transaction.value(kLegRootAccountID));
        if (!record.value(QVTImportKey::transfer).toBool())
            continue;
        Leg *partner = matchingTransfer(record, nullptr);
        // Only a partner without splits may be removed or changed for the sake of one split.
        // Otherwise its other splits would be lost with it.
        const bool plainPartner = partner && !legHasSplits(partner->dictionary()) && !legIsSplitYes(partner->dictionary());
        if (!plainPartner) {
            // The split then waits as a record for a register still to come, even if a partner
            // with splits was found.
            if (record.contains(QVTImportKey::date) && record.contains(QVTImportKey::amount)
                && record.contains(QVTImportKey::category)
                && (!partner || partner->mainTransaction != &transaction))
                {
                Leg leg;
                leg.record = record;
                leg.mainTransaction = &transaction;
                putOnList(std::move(leg));
            }
            continue;
        }
        QVariantMap &other = partner->dictionary();
        // This leg carries shares and a security that the split does not replace, so it is changed
        // and not removed.
        if (other.contains(QVTImportKey::numberOfShares) && other.contains(QVTImportKey::securityName)) {
            // The investment side of a cash transfer: a plain purchase or sale.
            const QVariant original = other.value(kLegOriginal);
            const QString action = original.toString();
            QString typeName;
            // A missing original name is taken for a purchase. With any other name the leg stays
            // as it is.
            if (!original.isValid() || action.compare(QLatin1String("BuyX"), Qt::CaseInsensitive) == 0)
                typeName = QStringLiteral("Buy");
            else if (action.compare(QLatin1String("SellX"), Qt::CaseInsensitive) == 0)
                typeName = QStringLiteral("Sell");
            if (!typeName.isEmpty()) {
                other.insert(QVTImportKey::transactionTypeName, typeName);
                other.insert(QVTImportKey::importSecurityDistributionType, 1);
                other.remove(QVTImportKey::category);
            }
        } else {
            markDeleted(other);
        }
    }
}

void QIFTransferCleanup::removeTransferTransactions()
{
    std::vector<std::vector<bool>> removed(m_registers.size());
    for (size_t r = 0; r < m_registers.size(); ++r) {
        QIFRegister &account = m_registers[r];
        // An ID the register already has is kept; the pairing only needs it to differ between
        // registers.
        if (!account.info.contains(kLegUniqueID))
            account.info.insert(kLegUniqueID, qvtfGenerateUniqueId());
        const QString registerID = account.info.value(kLegUniqueID).toString();
        for (QVariantMap &transaction : account.transactions) {
            transaction.insert(kLegRootAccountID, registerID);
            // The order of these steps matters. With splits to its own account and to Groceries, a
            // transaction first loses the former, then takes Groceries as its category if it has
            // none, and only then is tested for being a transfer.
            removeSplitsThatTransferToTransaction(transaction);
            checkTransactionForSingleSplit(transaction);
            const bool transfer = isTransferTransaction(transaction, true);
            const QVariantList splits = legSplitsOf(transaction);
            const bool transferSplit = std::any_of(splits.begin(), splits.end(), [](const QVariant &split) {
                return split.toMap().value(QVTImportKey::transfer).toBool();
            });
            // A transfer split is reason enough to place the whole transaction, as later
            // transactions are checked against the splits of those that wait.
            if (transfer || transferSplit)
                placeTransaction(transaction);
            if (transferSplit) {
                checkSplits(splits, transaction);
                // The splits are tried singly first and then summed by category, so a partner that
                // matches a single split is marked before the sums are compared.
                checkSplits(splitsByCombiningSplitsWithMatchingCategories(splits), transaction);
            }
        }
        removed[r].resize(account.transactions.size());
        // This catches the transactions dropped in favour of a waiting leg, which carry the flag
        // but no ID.
        for (size_t i = 0; i < account.transactions.size(); ++i)
            removed[r][i] = account.transactions[i].value(kLegDelete).toBool();
    }
    // A partner always lies in a register passed earlier, so its removal
    // waits until every register was passed.
    for (size_t r = 0; r < m_registers.size(); ++r) {
        QIFRegister &account = m_registers[r];
        const QVariant type = account.info.value(QVTImportKey::registerType);
        const bool listsOnly = type.isValid() && (type.toInt() == 2 || type.toInt() == 3);
        std::vector<QVariantMap> kept;
        kept.reserve(account.transactions.size());
        for (size_t i = 0; i < account.transactions.size(); ++i) {
            QVariantMap &transaction = account.transactions[i];
            if (removed[r][i])
                continue;
            // Partners marked by ID go only from registers that have a type other than 2 or 3. The
            // flags above apply to registers of any type.
            if (type.isValid() && !listsOnly && m_deleteIDs.contains(transaction.value(kLegDeleteID).toString()))
                continue;
            kept.push_back(std::move(transaction));
        }
        // The old vector goes away here, and with it the transactions that waiting legs still
        // point to. No leg may be followed after this, so one object serves a single run.
        account.transactions = std::move(kept);
    }
}
