/*
 * Works out shares, cost and gains of a single lot by walking its dated sales and splits. Share
 * counts start from the purchase and add signed adjustments; cost works alike, with each sale
 * giving back the part costBasisAttributedToSale assigns to it. That method depends on the item
 * order kept by addItem, since a split changes the per-share cost for the sales after it. Gains
 * combine these amounts with a date range and a holding window. A sale passes its own cost and
 * gain questions to the lot that holds it, because the answer depends on the items before it.
 */
#include "QVTSecurityLot.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFNSDecimalNumber_Utils.h"

#include <algorithm>

using mirvo::Calendar;
using mirvo::DateComponents;
using mirvo::Decimal;

namespace {

// Whether something dated `when` has happened by the query date.
bool countsOnDate(const QDateTime &when, const std::optional<QDateTime> &date, bool inclusive)
{
    return !date || when < *date || (inclusive && when == *date);
}

std::optional<QDateTime> shiftedDate(const QDateTime &date, const std::optional<DateComponents> &components,
                                     const Calendar &calendar)
{
    // No offset means no limit: the range test treats the empty result as an open side.
    if (!components)
        return std::nullopt;
    // Every lot of a query is judged against the same reference date: the
    // calendar arithmetic, the costly part, is done once for the run of them.
    struct Shift
    {
        QDateTime date;
        DateComponents components;
        // Empty until the first fill, so the blank entry cannot be mistaken for a result.
        std::optional<Calendar> calendar;
        QDateTime shifted;
    };
    // One entry per thread, so threads share nothing and need no lock.
    thread_local Shift last;
    // The result depends on all three inputs, so a difference in one of them forces a new
    // calculation.
    if (last.calendar && last.date == date && last.components == *components && *last.calendar == calendar)
        return last.shifted;
    last = Shift{date, *components, calendar, calendar.dateByAddingComponents(*components, date)};
    return last.shifted;
}

// The holding window of a lot judged at `date`: bought on or after
// date + after, and before date + acquiredBefore.
bool purchaseInWindow(const QDateTime &purchaseDate, const QDateTime &date,
                      const std::optional<DateComponents> &acquiredBefore, const std::optional<DateComponents> &after,
                      const Calendar &calendar)
{
    // With acquiredBefore at minus one year, a lot passes when bought more than a year before
    // `date`; with after at minus one year, when bought a year ago or less. A lot bought exactly a
    // year ago falls in the second group, so the two do not overlap.
    return qvtDateOccurrsBetweenStartDate(purchaseDate, shiftedDate(date, after, calendar),
                                          shiftedDate(date, acquiredBefore, calendar));
}

} // namespace

bool qvtDateOccurrsBetweenStartDate(const QDateTime &date, const std::optional<QDateTime> &startDate,
                                    const std::optional<QDateTime> &endDate)
{
    // Because the end is excluded, two periods that meet at a date count an event on that date
    // once, in the later period.
    return (!startDate || date >= *startDate) && (!endDate || date < *endDate);
}

// Subclasses have to override this with their own number: the lot picks its static_cast by it, and
// the 0 answered here is the number of a sale.
int QVTSecurityLotItem::securityLotItemType() const
{
    QVTFAssert(false, QStringLiteral("This should never be called on the base class"));
    return 0;
}

Decimal QVTSecurityLotSale::netProceeds() const
{
    const Decimal gross = m_grossProceeds.value_or(Decimal());
    // The commission is added with its own sign, so a charge has to be negative: 600 and -5 give
    // 595.
    return m_commission ? gross + *m_commission : gross;
}

Decimal QVTSecurityLotSale::costBasis() const
{
    // For a long sale the result is positive, the opposite sign of the lot's own cost.
    return securityLot() ? securityLot()->costBasisAttributedToSale(this) : Decimal();
}

Decimal QVTSecurityLotSale::realizedCapitalGainsFromDate(const std::optional<QDateTime> &fromDate,
                                                        const std::optional<QDateTime> &toDate,
                                                        const std::optional<DateComponents> &acquiredBefore,
                                                        const std::optional<DateComponents> &after,
                                                        const Calendar &calendar) const
{
    if (!securityLot())
        return Decimal();
    return securityLot()->realizedCapitalGainForSale(this, fromDate, toDate, acquiredBefore, after, calendar);
}

Decimal QVTSecurityLot::costBasis() const
{
    // Negative for a long purchase: a share cost of -1000 with a commission of -10 gives -1010.
    const Decimal cost = m_shareCost.value_or(Decimal());
    return m_commission ? cost + *m_commission : cost;
}

bool QVTSecurityLot::existsOnDate(const std::optional<QDateTime> &date, bool inclusive) const
{
    return countsOnDate(m_purchaseDate, date, inclusive);
}

bool QVTSecurityLot::ownsItem(const QVTSecurityLotItem *item) const
{
    // Compares addresses, so a separate sale with equal values does not count as owned.
    return std::any_of(m_items.begin(), m_items.end(), [item](const auto &owned) { return owned.get() == item; });
}

Decimal QVTSecurityLot::adjustedPurchasedSharesOnDate(const std::optional<QDateTime> &date, bool inclusive) const
{
    if (!existsOnDate(date, inclusive))
        return Decimal();
    // Splits alone are added here, sales are not: 100 bought, 40 sold and 60 added by a split give
    // 160, while numberOfSharesOnDate gives 120.
    Decimal shares = m_numberOfPurchasedShares.value_or(Decimal());
    for (const auto &item : m_items)
        if (item->securityLotItemType() == QVTSecurityLotSplit::kItemType && countsOnDate(item->itemDate(), date, inclusive))
            shares += static_cast<const QVTSecurityLotSplit &>(*item).shareAdjustment().value_or(Decimal());
    return shares;
}

Decimal QVTSecurityLot::numberOfSharesOnDate(const std::optional<QDateTime> &date, bool inclusive) const
{
    if (!existsOnDate(date, inclusive))
        return Decimal();
    Decimal shares = adjustedPurchasedSharesOnDate(date, inclusive);
    // Sold shares carry their own sign, so adding them lowers a long lot and brings a short one
    // back towards zero.
    for (const auto &item : m_items)
        if (item->securityLotItemType() == QVTSecurityLotSale::kItemType && countsOnDate(item->itemDate(), date, inclusive))
            shares += static_cast<const QVTSecurityLotSale &>(*item).numberOfSoldShares().value_or(Decimal());
    return shares;
}

Decimal QVTSecurityLot::costBasisOnDate(const std::optional<QDateTime> &date, bool inclusive) const
{
    if (!existsOnDate(date, inclusive))
        return Decimal();
    // Starts from the full cost and adds back what each counted sale carried away: -1000 and a
    // sale carrying 400 leave -600. Splits are skipped because they spread the cost without
    // changing it.
    Decimal basis = costBasis();
    for (const auto &item : m_items)
        if (item->securityLotItemType() == QVTSecurityLotSale::kItemType && countsOnDate(item->itemDate(), date, inclusive))
            basis += costBasisAttributedToSale(static_cast<const QVTSecurityLotSale *>(item.get()));
    return basis;
}

Decimal QVTSecurityLot::costBasisAttributedToSale(const QVTSecurityLotSale *sale) const
{
    Decimal basis = costBasis();
    Decimal shares = m_numberOfPurchasedShares.value_or(Decimal());
    // Avoids dividing by zero shares, and gives a lot without cost, such as the one made for
    // oversold shares, nothing to attribute.
    if (basis.isZero() || shares.isZero())
        return Decimal();
    // Traced: 100 shares for -1000 start at -10 each. A sale of -40 carries 400 and leaves 60
    // shares. A split adding 60 spreads the remaining -600 over 120 shares, -5 each, so a later
    // sale of -20 carries 100.
    Decimal perShare = qvtfDecimalNumberByDividingBy(basis, shares);
    for (const auto &item : m_items) {
        // Tested before the item is applied, so the sale is priced by what came before it.
        if (item.get() == sale)
            return sale->numberOfSoldShares().value_or(Decimal()) * perShare;
        if (item->securityLotItemType() == QVTSecurityLotSale::kItemType) {
            shares += static_cast<const QVTSecurityLotSale &>(*item).numberOfSoldShares().value_or(Decimal());
        } else if (item->securityLotItemType() == QVTSecurityLotSplit::kItemType) {
            // A split keeps the remaining cost and spreads it over the new count;
            // a split to no shares leaves nothing to spread.
            basis = perShare * shares;
            // Has to follow the basis, which needs the count from before the split, and precede
            // the division, which needs the new one.
            shares += static_cast<const QVTSecurityLotSplit &>(*item).shareAdjustment().value_or(Decimal());
            perShare = qvtfDecimalNumberByDividingBy(basis, shares);
        }
    }
    return Decimal();
}

Decimal QVTSecurityLot::realizedCapitalGainForSale(const QVTSecurityLotSale *sale,
                                                   const std::optional<QDateTime> &fromDate,
                                                   const std::optional<QDateTime> &toDate,
                                                   const std::optional<DateComponents> &acquiredBefore,
                                                   const std::optional<DateComponents> &after,
                                                   const Calendar &calendar) const
{
    // The sale has to belong to this lot, since its cost is found by its place among the items.
    QVTFAssert(sale && ownsItem(sale),
               QStringLiteral("This method should only be called with sales that are owned by this lot"));
    if (!sale || !qvtDateOccurrsBetweenStartDate(sale->saleDate(), fromDate, toDate))
        return Decimal();
    // The window is measured from the sale's date, so the holding period is the one reached when
    // the shares were sold.
    if (!purchaseInWindow(m_purchaseDate, sale->saleDate(), acquiredBefore, after, calendar))
        return Decimal();
    // Both amounts are positive for a long sale: proceeds of 600 less a carried cost of 400 make a
    // gain of 200.
    return sale->netProceeds() - costBasisAttributedToSale(sale);
}

Decimal QVTSecurityLot::realizedCapitalGainsFromDate(const std::optional<QDateTime> &fromDate,
                                                     const std::optional<QDateTime> &toDate,
                                                     const std::optional<DateComponents> &acquiredBefore,
                                                     const std::optional<DateComponents> &after,
                                                     const Calendar &calendar) const
{
    // A shortcut: the portfolio code does not date a sale before its lot's purchase, so a lot
    // bought at or after toDate has no sale inside the range.
    if (toDate && !(m_purchaseDate < *toDate))
        return Decimal();
    Decimal gains;
    for (const auto &item : m_items)
        if (item->securityLotItemType() == QVTSecurityLotSale::kItemType)
            gains += realizedCapitalGainForSale(static_cast<const QVTSecurityLotSale *>(item.get()), fromDate, toDate,
                                                acquiredBefore, after, calendar);
    return gains;
}

Decimal QVTSecurityLot::unrealizedCapitalGainsOnDate(const QDateTime &date, const Decimal &price,
                                                     const std::optional<DateComponents> &acquiredBefore,
                                                     const std::optional<DateComponents> &after,
                                                     const Calendar &calendar) const
{
    if (!purchaseInWindow(m_purchaseDate, date, acquiredBefore, after, calendar))
        return Decimal();
    // The cost is added because it is already negative: 60 shares at 15 are worth 900, and with
    // -600 of cost left the gain is 300. A lot bought after the date gives zero for both parts.
    return numberOfSharesOnDate(date, true) * price + costBasisOnDate(date, true);
}

void QVTSecurityLot::addItem(std::unique_ptr<QVTSecurityLotItem> item)
{
    auto position = m_items.end();
    // Searches from the back, so items arriving in date order are placed at once. The strict
    // comparison keeps items of equal date in the order they were added, which decides whether a
    // sale is priced before or after a split of the same date.
    while (position != m_items.begin() && (*(position - 1))->itemDate() > item->itemDate())
        --position;
    m_items.insert(position, std::move(item));
}

QVTSecurityLotSale *QVTSecurityLot::addSale(std::unique_ptr<QVTSecurityLotSale> sale)
{
    // Taken before the move empties the unique_ptr; the lot owns the object from then on.
    QVTSecurityLotSale *added = sale.get();
    addItem(std::move(sale));
    return added;
}

QVTSecurityLotSplit *QVTSecurityLot::addSplit(std::unique_ptr<QVTSecurityLotSplit> split)
{
    QVTSecurityLotSplit *added = split.get();
    addItem(std::move(split));
    return added;
}

QList<QVTSecurityLotItem *> QVTSecurityLot::itemsOfType(int type) const
{
    // The pointers remain owned by the lot and come in the lot's date order.
    QList<QVTSecurityLotItem *> items;
    for (const auto &item : m_items)
        if (item->securityLotItemType() == type)
            items.append(item.get());
    return items;
}

QList<QVTSecurityLotSale *> QVTSecurityLot::sales() const
{
    QList<QVTSecurityLotSale *> sales;
    // The cast is valid because the list was filtered by the sale's type number.
    for (QVTSecurityLotItem *item : itemsOfType(QVTSecurityLotSale::kItemType))
        sales.append(static_cast<QVTSecurityLotSale *>(item));
    return sales;
}

QList<QVTSecurityLotSplit *> QVTSecurityLot::splits() const
{
    QList<QVTSecurityLotSplit *> splits;
    // Filtered by type first, as in sales(), which makes the cast valid.
    for (QVTSecurityLotItem *item : itemsOfType(QVTSecurityLotSplit::kItemType))
        splits.append(static_cast<QVTSecurityLotSplit *>(item));
    return splits;
}
