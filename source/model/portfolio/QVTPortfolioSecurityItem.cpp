/*
 * Turns the line items of one security in one account into lots, sales, splits and incomes, and
 * answers share, cost and gain queries by summing over them. processLineItem picks the handling
 * from the transaction type; the handlers then open lots or attach sales and splits to lots
 * already there. Lots are kept oldest first and closing takes from the front. A closing handler
 * sees just the lots built so far, so purchases have to be processed before the sales that use
 * them up. Signs follow cash and position: a long purchase has positive shares and a negative
 * cost.
 */
#include "QVTPortfolioSecurityItem.h"

#include "base/QVTFNSDecimalNumber_Utils.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include <algorithm>

using mirvo::Decimal;

namespace {

QDateTime transactionDate(const QVTLineItem *lineItem)
{
    const QVTTransaction *transaction = lineItem->transaction();
    // Without a transaction the date is null, and the lot, sale or income made from the item
    // carries that null date.
    return transaction ? transaction->date() : QDateTime();
}

const QVTTransactionType *transactionType(const QVTLineItem *lineItem)
{
    const QVTTransaction *transaction = lineItem->transaction();
    // Null without a transaction, so callers test the type before asking it anything.
    return transaction ? transaction->transactionType() : nullptr;
}

// The shares a line item moves, when it moves any.
std::optional<Decimal> movedShares(const QVTLineItem *lineItem)
{
    const std::optional<Decimal> shares = lineItem->securityShares();
    // Zero and NaN count as no movement, so a handler that gets a value can divide by it, as the
    // sale does for its unit amount.
    if (!shares || shares->isNaN() || shares->isZero())
        return std::nullopt;
    return shares;
}

// Inserted before every element dated the same or later: oldest first, and
// among equal dates the one added last first.
template<typename T, typename DateOf>
T *insertInOrder(std::vector<std::unique_ptr<T>> &list, std::unique_ptr<T> element, DateOf dateOf)
{
    const QDateTime date = dateOf(*element);
    // Stops at the first element that is not earlier: with dates 1, 3, 3 a new 3 goes in at index
    // 1, ahead of both.
    const auto position = std::find_if(list.begin(), list.end(),
                                       [&](const std::unique_ptr<T> &other) { return !(dateOf(*other) < date); });
    // The list owns the object through its pointer, so the raw pointer returned stays valid when
    // later inserts move the list's storage.
    return list.insert(position, std::move(element))->get();
}

bool isPositive(const Decimal &value)
{
    // Zero needs its own test because it is not negative either.
    return !value.isNaN() && !value.isZero() && !value.isNegative();
}

} // namespace

QList<QVTSecurityLot *> QVTPortfolioSecurityItem::lots() const
{
    // A snapshot of pointers to lots this item still owns: handlers loop over it while adding
    // sales, and a lot added afterwards does not show up in it.
    QList<QVTSecurityLot *> result;
    result.reserve(qsizetype(m_lots.size()));
    for (const auto &lot : m_lots)
        result.append(lot.get());
    return result;
}

QList<QVTSecurityIncome *> QVTPortfolioSecurityItem::incomes() const
{
    QList<QVTSecurityIncome *> result;
    result.reserve(qsizetype(m_incomes.size()));
    for (const auto &income : m_incomes)
        result.append(income.get());
    return result;
}

Decimal QVTPortfolioSecurityItem::numberOfSharesOnDate(const std::optional<QDateTime> &date, bool inclusive) const
{
    // Long and short lots offset each other: 100 and -30 sum to 70.
    Decimal sum;
    for (const auto &lot : m_lots)
        sum += lot->numberOfSharesOnDate(date, inclusive);
    return sum;
}

Decimal QVTPortfolioSecurityItem::costBasisOnDate(const std::optional<QDateTime> &date, bool inclusive) const
{
    // Long lots contribute negative amounts, so two lots with -1000 and -500 of cost left sum to
    // -1500.
    Decimal sum;
    for (const auto &lot : m_lots)
        sum += lot->costBasisOnDate(date, inclusive);
    return sum;
}

Decimal QVTPortfolioSecurityItem::realizedCapitalGainsFromDate(const std::optional<QDateTime> &fromDate,
                                                               const std::optional<QDateTime> &toDate,
                                                               const std::optional<mirvo::DateComponents> &acquiredBefore,
                                                               const std::optional<mirvo::DateComponents> &after,
                                                               const mirvo::Calendar &calendar) const
{
    // Each lot applies the two holding offsets to the date of the sale being judged, not to
    // toDate, so one lot can fail the window for an early sale and pass it for a later one.
    Decimal sum;
    for (const auto &lot : m_lots)
        sum += lot->realizedCapitalGainsFromDate(fromDate, toDate, acquiredBefore, after, calendar);
    return sum;
}

Decimal QVTPortfolioSecurityItem::unrealizedCapitalGainsOnDate(const QDateTime &date, const Decimal &price,
                                                               const std::optional<mirvo::DateComponents> &acquiredBefore,
                                                               const std::optional<mirvo::DateComponents> &after,
                                                               const mirvo::Calendar &calendar) const
{
    // Here the holding window is measured from `date`, the same for all lots.
    Decimal sum;
    for (const auto &lot : m_lots)
        sum += lot->unrealizedCapitalGainsOnDate(date, price, acquiredBefore, after, calendar);
    return sum;
}

Decimal QVTPortfolioSecurityItem::securityIncome(qint32 incomeType, qint32 distributionType,
                                                 const std::optional<QDateTime> &fromDate,
                                                 const std::optional<QDateTime> &toDate) const
{
    Decimal sum;
    for (const auto &income : m_incomes) {
        const std::optional<Decimal> amount = income->incomeAmount();
        // An empty amount has nothing to add, and NaN is kept out of the total.
        if (!amount || amount->isNaN())
            continue;
        if (incomeType != 0 && income->incomeType() != incomeType)
            continue;
        if (distributionType != 0 && income->distributionType() != distributionType)
            continue;
        if (qvtDateOccurrsBetweenStartDate(income->incomeDate(), fromDate, toDate))
            sum += *amount;
    }
    return sum;
}

QVTSecurityLot *QVTPortfolioSecurityItem::addLot(std::unique_ptr<QVTSecurityLot> lot)
{
    // The handlers stop at the first lot bought after their date, which works because lots enter
    // the list here, in date order.
    return insertInOrder(m_lots, std::move(lot), [](const QVTSecurityLot &l) { return l.purchaseDate(); });
}

QVTSecurityIncome *QVTPortfolioSecurityItem::addIncome(std::unique_ptr<QVTSecurityIncome> income)
{
    return insertInOrder(m_incomes, std::move(income), [](const QVTSecurityIncome &i) { return i.incomeDate(); });
}

void QVTPortfolioSecurityItem::processLineItem(QVTLineItem *lineItem)
{
    const QVTTransactionType *type = transactionType(lineItem);
    const std::optional<Decimal> shares = movedShares(lineItem);
    // The first matching test wins and ends the work, so an item handled as a position change
    // records no income. An item that moves no shares goes straight to the income part.
    if (shares && type) {
        if (type->movesSecurityPosition()) {
            processLineItemAsMoveShares(lineItem);
            return;
        }
        if (type->opensSecurityPosition()) {
            processLineItemAsBuyShares(lineItem);
            return;
        }
        if (type->closesSecurityPosition()) {
            processLineItemAsSellShares(lineItem);
            return;
        }
        if (type->splitsSecurityPosition()) {
            processLineItemAsSplitShares(lineItem);
            return;
        }
    }
    // A missing type gives 0 and so ends here, like a type that earns no income.
    const qint32 incomeType = type ? type->securityIncomeType() : 0;
    if (incomeType == 0)
        return;
    const qint32 distribution = lineItem->securityDistribution();
    constexpr qint32 kReinvest = 3;
    // A reinvested distribution changes the position and is still recorded as income below. The
    // sign of the shares chooses between opening a lot and closing existing ones.
    if (distribution == kReinvest && shares) {
        if (isPositive(*shares))
            processLineItemAsBuyShares(lineItem);
        else
            processLineItemAsSellShares(lineItem);
    }
    auto income = std::make_unique<QVTSecurityIncome>(transactionDate(lineItem), this);
    income->setLineItem(lineItem);
    income->setIncomeType(incomeType);
    income->setDistributionType(distribution);
    // Stored as it comes, even when empty; securityIncome skips empty amounts when it sums.
    income->setIncomeAmount(lineItem->securityIncome());
    addIncome(std::move(income));
}

void QVTPortfolioSecurityItem::processLineItemAsBuyShares(QVTLineItem *lineItem)
{
    // The sign is kept, so a negative count opens a short lot, which the sell handler later closes
    // with positive shares.
    const std::optional<Decimal> shares = movedShares(lineItem);
    if (!shares)
        return;
    auto lot = std::make_unique<QVTSecurityLot>(transactionDate(lineItem), this);
    // Shares moved in pay nothing, but they cost what their price says
    // (shares moved in from elsewhere keep the basis they came with).
    const QVTTransactionType *type = transactionType(lineItem);
    // Costs are held as cash paid out, hence the negation: 10 shares moved in at 12.50 get a share
    // cost of -125. A product or rounding that yields no value counts as zero, and a move without
    // a price falls back to the line item's amount.
    const std::optional<Decimal> price = lineItem->securityPricePerShare();
    if (type && type->movesSecurityPosition() && price)
        lot->setShareCost(QVTCurrency::round(QVTCurrency::multiply(*shares, *price).value_or(Decimal(0)))
                              .value_or(Decimal(0))
                              .negated());
    else
        lot->setShareCost(lineItem->securityAmount());
    lot->setNumberOfPurchasedShares(*shares);
    lot->setLineItem(lineItem);
    addLot(std::move(lot));
}

void QVTPortfolioSecurityItem::processLineItemAsSellShares(QVTLineItem *lineItem)
{
    const std::optional<Decimal> shares = movedShares(lineItem);
    if (!shares)
        return;
    const QDateTime date = transactionDate(lineItem);
    // Amount per share, used to divide the proceeds among several lots. Selling 40 shares for 600
    // gives 600 / -40 = -15, and -15 times -40 sold shares gives back the positive 600.
    const Decimal unitAmount = qvtfDecimalNumberByDividingBy(lineItem->securityAmount(), *shares);
    Decimal remainder = *shares;

    auto addSale = [&](QVTSecurityLot *lot, const Decimal &soldShares) {
        auto sale = std::make_unique<QVTSecurityLotSale>(date, lot);
        sale->setNumberOfSoldShares(soldShares);
        sale->setGrossProceeds(unitAmount * soldShares);
        sale->setLineItem(lineItem);
        lot->addSale(std::move(sale));
    };

    // Lots run oldest first, so the first one bought after the sale ends the search; a lot bought
    // at the sale's own date can still be used.
    for (QVTSecurityLot *lot : lots()) {
        if (date < lot->purchaseDate())
            break;
        // Counted without a date, so shares already closed by a sale dated later than this one are
        // not closed a second time.
        const Decimal held = lot->numberOfSharesOnDate(std::nullopt, true);
        // Takes no more than the lot holds. Selling -150 against lots of 100 and 100 takes -100
        // from the first and -50 from the second. The second branch is the mirror case, buying
        // back a short lot; lots that are empty or on the same side as the remainder are passed
        // over.
        Decimal sold;
        if (remainder.isNegative() && isPositive(held))
            sold = isPositive(remainder + held) ? remainder : -held;
        else if (isPositive(remainder) && held.isNegative())
            sold = (remainder + held).isNegative() ? remainder : -held;
        else
            continue;
        addSale(lot, sold);
        remainder -= sold;
        if (remainder.isZero())
            break;
    }
    if (remainder.isZero())
        return;

    // More was sold than the lots held: the rest comes from a lot of no cost,
    // so its proceeds are all gain.
    auto lot = std::make_unique<QVTSecurityLot>(date, this);
    lot->setShareCost(Decimal());
    // The opposite count lets the sale close the lot to zero: 30 shares sold too many make a lot
    // of 30 with a sale of -30.
    lot->setNumberOfPurchasedShares(-remainder);
    // addLot takes ownership and empties `lot`, so the sale is attached through the returned
    // pointer.
    QVTSecurityLot *remainderLot = addLot(std::move(lot));
    addSale(remainderLot, remainder);
}

void QVTPortfolioSecurityItem::processLineItemAsMoveShares(QVTLineItem *lineItem)
{
    const std::optional<Decimal> shares = movedShares(lineItem);
    if (!shares)
        return;
    // Shares moved in open a lot, where the buy handler sees the moving type and prices it per
    // share; shares moved out are taken from lots below.
    if (isPositive(*shares)) {
        processLineItemAsBuyShares(lineItem);
        return;
    }
    const QDateTime date = transactionDate(lineItem);
    Decimal remainder = *shares;
    for (QVTSecurityLot *lot : lots()) {
        if (date < lot->purchaseDate())
            break;
        // Shares and cost are both read at the move's own date, so their quotient is the per-share
        // cost in force then. The test for a positive count also keeps the divisor from being
        // zero, and passes over short lots.
        const Decimal held = lot->numberOfSharesOnDate(date, true);
        if (!isPositive(held))
            continue;
        const Decimal moved = isPositive(remainder + held) ? remainder : -held;
        // The cost moves out with the shares: a move realizes no gain.
        const Decimal costPerShare = qvtfDecimalNumberByDividingBy(lot->costBasisOnDate(date, true), held);
        auto sale = std::make_unique<QVTSecurityLotSale>(date, lot);
        sale->setNumberOfSoldShares(moved);
        // With 100 shares costing -1000, moving out -40 gives proceeds of -10 times -40 = 400. The
        // cost attributed to that sale is also 400, so the gain is zero.
        sale->setGrossProceeds(costPerShare * moved);
        sale->setLineItem(lineItem);
        lot->addSale(std::move(sale));
        remainder -= moved;
        if (remainder.isZero())
            break;
    }
    // Shares moved out beyond the lots are dropped: there is no cost to carry.
}

void QVTPortfolioSecurityItem::processLineItemAsSplitShares(QVTLineItem *lineItem)
{
    const std::optional<Decimal> shares = movedShares(lineItem);
    if (!shares)
        return;
    // Read once, before a split is added. With lots of 60 and 40 and 100 new shares, the lots get
    // 60 and 40; a total read again after the first split would be 160 and leave the second lot
    // just 25.
    const Decimal total = numberOfSharesOnDate(std::nullopt, true);
    const QDateTime date = transactionDate(lineItem);
    for (QVTSecurityLot *lot : lots()) {
        // Without shares there is no proportion to divide by, so the split has no effect.
        if (total.isZero())
            break;
        const Decimal adjustment = qvtfDecimalNumberByDividingBy(lot->numberOfSharesOnDate(std::nullopt, true), total)
                                   * *shares;
        // A lot that is already closed out has no part in the split and gets no item.
        if (adjustment.isZero())
            continue;
        auto split = std::make_unique<QVTSecurityLotSplit>(date, lot);
        split->setShareAdjustment(adjustment);
        split->setLineItem(lineItem);
        lot->addSplit(std::move(split));
    }
}
