/*
 * Keeps the register's sort orders in one constant table and answers lookups by number, header
 * field or action name from it. Sort descriptors are built from an order's key path, if it has
 * one, followed by the same date-based keys, so that equal values still fall into a chronological
 * order. The lookups return pointers into the table, or null when nothing matches, and the
 * functions that build on them turn null into a usable default.
 */
#include "QVTRegisterSortOrders.h"

namespace {

// An entry's position must equal its number, because order() uses the number as the index. Entry 0
// has no key path and so sorts by the required keys alone. Orders 2 and 3 share a key path, as do
// 15 and 16. Order 7 alone has two different key paths, "reconciledState" and "cleared". A further
// entry needs a larger kCount, or the table does not compile.
constexpr QVTRegisterSortOrder kOrders[QVTRegisterSortOrders::kCount] = {
    {0, nullptr, nullptr, 2, 160, "sortByDate", "toggleSortByDate:"},
    {1, "transaction.title", "transaction.title", 5, 400, "sortByPayee", "toggleSortByPayee:"},
    {2, "accountAmount", "accountAmount", 9, 160, "sortByAccountDebitAmount", "toggleSortByAccountDebitAmount:"},
    {3, "accountAmount", "accountAmount", 10, 160, "sortByAccountDepositAmount", "toggleSortByAccountDepositAmount:"},
    {4, "fullyQualifiedCategoryDisplayName", "fullyQualifiedCategoryDisplayName", 16, 400, "sortByCategory",
     "toggleSortByCategory:"},
    {5, "transaction.transactionType.localizedName", "transaction.transactionType.localizedName", 15, 400,
     "sortByTransactionType", "toggleSortByTransactionType:"},
    {6, "transaction.checkNumber", "transaction.checkNumber", 3, 160, "sortByTransactionNumber",
     "toggleSortByTransactionNumber:"},
    {7, "reconciledState", "cleared", 13, 160, "sortByCleared", "toggleSortByCleared:"},
    {8, "transaction.note", "transaction.note", 17, 400, "sortByTransactionNote", "toggleSortByTransactionNote:"},
    {9, "runningBalance", "runningBalance", 11, 160, "sortByBalance", "toggleSortByBalance:"},
    {10, "exchangeRate", "exchangeRate", 18, 160, "sortByExchangeRate", "toggleSortByExchangeRate:"},
    {11, "transactionAmount", "transactionAmount", 21, 160, "sortByTransactionAmount", "toggleSortByTransactionAmount:"},
    {12, "security.displayNameShort", "security.displayNameShort", 4, 400, "sortBySecurity", "toggleSortBySecurity:"},
    {13, "securityPricePerShare", "securityPricePerShare", 6, 160, "sortByPricePerShare", "toggleSortByPricePerShare:"},
    {14, "securityCommission", "securityCommission", 7, 160, "sortByCommission", "toggleSortByCommission:"},
    {15, "securityShares", "securityShares", 20, 160, "sortBySharesIn", "toggleSortBySharesIn:"},
    {16, "securityShares", "securityShares", 19, 160, "sortBySharesOut", "toggleSortBySharesOut:"},
    {17, "securityIncome", "securityIncome", 8, 160, "sortByIncome", "toggleSortByIncome:"},
    {18, "account.name", "account.name", 12, 160, "sortByAccount", "toggleSortByAccount:"},
};

// The chosen key goes first, as earlier descriptors take precedence; the required ones only break
// its ties. A null key path leaves just those.
QList<mirvo::SortDescriptor> withRequired(const char *keyPath, bool ascending)
{
    QList<mirvo::SortDescriptor> descriptors;
    if (keyPath)
        descriptors.append({QString::fromLatin1(keyPath), ascending});
    descriptors.append(QVTRegisterSortOrders::requiredSortDescriptorsAscending(ascending));
    return descriptors;
}

} // namespace

namespace QVTRegisterSortOrders {

// The pointer refers to constant static data: it stays valid for the whole run and must not be
// deleted.
const QVTRegisterSortOrder *order(int number)
{
    return number >= 0 && number < kCount ? &kOrders[number] : nullptr;
}

const QVTRegisterSortOrder *orderForHeaderField(int field)
{
    for (const QVTRegisterSortOrder &o : kOrders)
        if (o.headerField == field)
            return &o;
    return nullptr;
}

const QVTRegisterSortOrder *orderForAction(const QString &name)
{
    for (const QVTRegisterSortOrder &o : kOrders) {
        const QLatin1String toggle(o.toggleAction);
        // Three spellings find the same order: "toggleSortByDate:", "toggleSortByDate" without the
        // colon, and "sortByDate". The comparison respects case, and chopped(1) relies on the
        // toggle names ending in a colon.
        if (name == toggle || name == toggle.chopped(1) || name == QLatin1String(o.command))
            return &o;
    }
    return nullptr;
}

// The direction applies to all three keys, so descending also reverses the rows within one day.
QList<mirvo::SortDescriptor> requiredSortDescriptorsAscending(bool ascending)
{
    return {{QStringLiteral("transaction.date"), ascending},
            {QStringLiteral("intraDaySortIndex"), ascending},
            {QStringLiteral("creationTime"), ascending}};
}

// An unknown number does not fail but sorts as order 0 does, by the required keys.
QList<mirvo::SortDescriptor> sortDescriptors(int number, bool ascending)
{
    const QVTRegisterSortOrder *o = order(number);
    return withRequired(o ? o->keyPath : nullptr, ascending);
}

// Differs from sortDescriptors() only for order 7, where the table gives the two key paths
// separately.
QList<mirvo::SortDescriptor> commandSortDescriptors(int number, bool ascending)
{
    const QVTRegisterSortOrder *o = order(number);
    return withRequired(o ? o->commandKeyPath : nullptr, ascending);
}

// Here 0 stands for no such order.
int headerField(int number)
{
    const QVTRegisterSortOrder *o = order(number);
    return o ? o->headerField : 0;
}

} // namespace QVTRegisterSortOrders
