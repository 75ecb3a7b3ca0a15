/*
 * Checks the arithmetic of single purchase lots: how share counts, cost and gains follow from the
 * dated sales and splits added to them. The fixture builds lots directly, without a portfolio, and
 * keeps them alive for the test, while sales and splits are filled in and then handed over to
 * their lot. Signs matter throughout: money paid and shares sold are negative, proceeds are
 * positive. The tests add items and then ask by date, date range or holding period, and the last
 * one checks the date range rule by itself.
 */
#include "portfolio/QVTSecurityLot.h"

#include "LedgerTestSupport.h"

#include <QTimeZone>

using mirvo::Calendar;
using mirvo::DateComponents;
using mirvo::Decimal;

namespace {

// Noon in UTC matches the fixture's calendar, so stepping back a year involves no change of zone
// or daylight saving. The seconds let a test step just past a boundary.
QDateTime at(int year, int month, int day, int hour = 12, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0, second), QTimeZone::utc());
}

// A negative count steps back in time; the holding period test uses years(-1).
DateComponents years(int count)
{
    DateComponents components;
    components.year = count;
    return components;
}

class SecurityLotTest : public ::testing::Test
{
protected:
    // A purchase of `shares` for `cost` paid (negative) on the date.
    QVTSecurityLot &lot(const QDateTime &purchased, const char *cost, const char *shares)
    {
        // Each lot is allocated separately, so references handed out earlier stay valid when the
        // vector grows. Tests rely on this when they hold two lots at once.
        m_lots.push_back(std::make_unique<QVTSecurityLot>(purchased, nullptr));
        QVTSecurityLot &made = *m_lots.back();
        made.setShareCost(D(cost));
        made.setNumberOfPurchasedShares(D(shares));
        return made;
    }

    // The sale is completed before the lot takes ownership of it. The returned pointer is for
    // reading or further changes and must not be deleted.
    static QVTSecurityLotSale *sell(QVTSecurityLot &lot, const QDateTime &date, const char *soldShares,
                                    const char *proceeds)
    {
        auto sale = std::make_unique<QVTSecurityLotSale>(date, &lot);
        sale->setNumberOfSoldShares(D(soldShares));
        sale->setGrossProceeds(D(proceeds));
        return lot.addSale(std::move(sale));
    }

    // The adjustment is the number of shares added, not a ratio: 2-for-1 on 6 shares is "6", and a
    // negative value takes shares away.
    static QVTSecurityLotSplit *split(QVTSecurityLot &lot, const QDateTime &date, const char *adjustment)
    {
        auto made = std::make_unique<QVTSecurityLotSplit>(date, &lot);
        made->setShareAdjustment(D(adjustment));
        return lot.addSplit(std::move(made));
    }

    const Calendar calendar{QTimeZone::utc()};

private:
    std::vector<std::unique_ptr<QVTSecurityLot>> m_lots;
};

} // namespace

TEST_F(SecurityLotTest, CostFollowsTheSharesThroughSalesAndSplits)
{
    // 10 shares for 57 paid, 4 sold for 23, then 2-for-1 on the 6 left.
    QVTSecurityLot &held = lot(at(2024, 1, 2), "-57", "10");
    QVTSecurityLotSale *first = sell(held, at(2024, 3, 1), "-4", "23");
    // Each share cost 57 / 10 = 5.7, so 4 of them cost 22.8, and proceeds of 23 leave a gain of
    // 0.2.
    EXPECT_EQ(first->costBasis(), D("22.8"));
    EXPECT_EQ(first->realizedCapitalGainsFromDate(std::nullopt, std::nullopt, std::nullopt, std::nullopt, calendar),
              D("0.2"));
    EXPECT_EQ(held.numberOfSharesOnDate(at(2024, 4, 1), false), D("6"));
    EXPECT_EQ(held.costBasisOnDate(at(2024, 4, 1), false), D("-34.2"));
    // The second argument is a price per share: 6 shares at 6 are worth 36, against a remaining
    // cost of 34.2.
    EXPECT_EQ(held.unrealizedCapitalGainsOnDate(at(2024, 4, 1), D("6"), std::nullopt, std::nullopt, calendar), D("1.8"));

    // The split changes the number of shares but not their cost: 34.2 now covers 12 shares, or
    // 2.85 each.
    split(held, at(2024, 5, 1), "6");
    QVTSecurityLotSale *later = sell(held, at(2024, 6, 1), "-3", "10");
    EXPECT_EQ(later->costBasis(), D("8.55")); // 3 × 2.85
    // The adjusted purchase count includes splits but ignores sales, 10 + 6 = 16. The shares held
    // also subtract the 4 and 3 sold, which gives 9.
    EXPECT_EQ(held.adjustedPurchasedSharesOnDate(std::nullopt, true), D("16"));
    EXPECT_EQ(held.numberOfSharesOnDate(std::nullopt, true), D("9"));
    EXPECT_EQ(held.costBasisOnDate(std::nullopt, true), D("-25.65"));
    EXPECT_EQ(held.realizedCapitalGainsFromDate(std::nullopt, std::nullopt, std::nullopt, std::nullopt, calendar),
              D("1.65")); // 0.2 + (10 − 8.55)
}

TEST_F(SecurityLotTest, SalesAfterASplitCarryTheSplitPerShareCost)
{
    // 10 shares, 4 sold, then 3-for-1 on the 6 left (+12): each later share costs a third.
    QVTSecurityLot &held = lot(at(2024, 1, 2), "-90", "10");
    QVTSecurityLotSale *before = sell(held, at(2024, 2, 1), "-1", "12");
    sell(held, at(2024, 2, 2), "-3", "30");
    split(held, at(2024, 3, 1), "12");
    QVTSecurityLotSale *after = sell(held, at(2024, 4, 1), "-1", "5");
    EXPECT_EQ(before->costBasis(), D("9"));
    // After 4 sales at 9 a share, 54 of cost is left on 6 shares. The split makes them 18, so each
    // carries 3, while the sale made earlier keeps its 9.
    EXPECT_EQ(after->costBasis(), D("3"));
    EXPECT_EQ(held.numberOfSharesOnDate(std::nullopt, true), D("17"));

    // A split to no shares leaves no per-share cost to carry, not a failure.
    QVTSecurityLot &gone = lot(at(2024, 1, 2), "-50", "5");
    // Takes away all 5 shares, so a cost per share would mean dividing by zero. The later sale
    // then gets a zero cost, and the basis must still be a number.
    split(gone, at(2024, 2, 1), "-5");
    QVTSecurityLotSale *odd = sell(gone, at(2024, 3, 1), "-1", "4");
    EXPECT_EQ(odd->costBasis(), Decimal());
    EXPECT_FALSE(gone.costBasisOnDate(std::nullopt, true).isNaN());
}

TEST_F(SecurityLotTest, DateQueriesCountWhatHappenedByTheDate)
{
    const QDateTime bought = at(2024, 1, 2), sold = at(2024, 2, 1);
    QVTSecurityLot &held = lot(bought, "-100", "10");
    sell(held, sold, "-4", "50");
    // The flag applies to the purchase as well as to the sale: at the very moment of buying, the
    // exclusive query holds nothing. Without a date everything counts, even though the flag is
    // false.
    const struct {
        std::optional<QDateTime> date;
        bool inclusive;
        const char *shares;
        const char *basis;
    } cases[] = {
        {bought, false, "0", "0"},       {bought, true, "10", "-100"}, {sold, false, "10", "-100"},
        {sold, true, "6", "-60"},        {std::nullopt, false, "6", "-60"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(held.numberOfSharesOnDate(c.date, c.inclusive), D(c.shares))
            << (c.date ? c.date->toString(Qt::ISODate).toStdString() : "none") << " " << c.inclusive;
        EXPECT_EQ(held.costBasisOnDate(c.date, c.inclusive), D(c.basis))
            << (c.date ? c.date->toString(Qt::ISODate).toStdString() : "none") << " " << c.inclusive;
    }
}

TEST_F(SecurityLotTest, HoldingPeriodsSplitShortAndLongTermAtTheAnniversary)
{
    // The limit is counted back from the sale and compared with the purchase. A sale exactly one
    // year later puts it on the purchase itself, which is still short term; one second more makes
    // it long term.
    const std::optional<DateComponents> yearBack = years(-1);
    QVTSecurityLot &anniversary = lot(at(2023, 5, 10), "-100", "10");
    sell(anniversary, at(2024, 5, 10), "-10", "150");
    QVTSecurityLot &longer = lot(at(2023, 5, 10), "-100", "10");
    sell(longer, at(2024, 5, 10, 12, 1), "-10", "150");

    // The same period serves as the last limit for short term and as the one before it for long
    // term, so each gain of 150 - 100 = 50 falls on exactly one side.
    const auto shortTerm = [&](const QVTSecurityLot &l) {
        return l.realizedCapitalGainsFromDate(std::nullopt, std::nullopt, std::nullopt, yearBack, calendar);
    };
    const auto longTerm = [&](const QVTSecurityLot &l) {
        return l.realizedCapitalGainsFromDate(std::nullopt, std::nullopt, yearBack, std::nullopt, calendar);
    };
    EXPECT_EQ(shortTerm(anniversary), D("50"));
    EXPECT_EQ(longTerm(anniversary), Decimal());
    EXPECT_EQ(shortTerm(longer), Decimal());
    EXPECT_EQ(longTerm(longer), D("50"));

    // The sale's own date range, and lots bought at or after the range's end.
    EXPECT_EQ(anniversary.realizedCapitalGainsFromDate(at(2024, 5, 11), std::nullopt, std::nullopt, std::nullopt, calendar),
              Decimal());
    EXPECT_EQ(anniversary.realizedCapitalGainsFromDate(std::nullopt, at(2023, 5, 10), std::nullopt, std::nullopt, calendar),
              Decimal());
    // The sale's date decides whether the gain belongs to the range; the purchase in 2023 lies
    // before its start and does not matter.
    EXPECT_EQ(anniversary.realizedCapitalGainsFromDate(at(2024, 1, 1), at(2025, 1, 1), std::nullopt, std::nullopt, calendar),
              D("50"));

    QVTSecurityLot &open = lot(at(2023, 5, 10), "-100", "10");
    // For shares still held, the period is counted back from the query date. The gain of 10 × 12 -
    // 100 = 20 is still short term on the anniversary, so the long-term query gives zero.
    EXPECT_EQ(open.unrealizedCapitalGainsOnDate(at(2024, 5, 10), D("12"), yearBack, std::nullopt, calendar), Decimal());
    EXPECT_EQ(open.unrealizedCapitalGainsOnDate(at(2024, 5, 10), D("12"), std::nullopt, yearBack, calendar), D("20"));
}

TEST_F(SecurityLotTest, ALotWithoutCostGainsItsWholeProceeds)
{
    QVTSecurityLot &gift = lot(at(2024, 1, 2), "0", "10");
    // lot() always sets a cost, so it is cleared here to test a missing one rather than a zero.
    gift.setShareCost(std::nullopt);
    QVTSecurityLotSale *sale = sell(gift, at(2024, 2, 1), "-5", "40");
    // Commissions are negative amounts: 40 - 2 = 38 is both the net proceeds and, without a cost,
    // the gain.
    sale->setCommission(D("-2"));
    EXPECT_EQ(sale->netProceeds(), D("38"));
    EXPECT_EQ(sale->costBasis(), Decimal());
    EXPECT_EQ(gift.realizedCapitalGainsFromDate(std::nullopt, std::nullopt, std::nullopt, std::nullopt, calendar), D("38"));
    gift.setCommission(D("-1"));
    // The lot's own commission counts towards its basis even when there is no share cost.
    EXPECT_EQ(gift.costBasis(), D("-1"));
}

TEST_F(SecurityLotTest, ItemsStayInDateOrderAndSameDayItemsInTheOrderAdded)
{
    QVTSecurityLot &held = lot(at(2024, 1, 2), "-100", "10");
    EXPECT_TRUE(held.sales().isEmpty());
    EXPECT_TRUE(held.splits().isEmpty());

    // The latest sale is added first, so the order checked below must come from the dates.
    QVTSecurityLotSale *late = sell(held, at(2024, 6, 1), "-1", "1");
    QVTSecurityLotSale *a = sell(held, at(2024, 3, 1), "-2", "1");
    QVTSecurityLotSplit *b = split(held, at(2024, 3, 1), "8");
    QVTSecurityLotSale *c = sell(held, at(2024, 3, 1), "-1", "1");
    EXPECT_EQ(held.itemsOfType(QVTSecurityLotSale::kItemType),
              (QList<QVTSecurityLotItem *>{a, c, late}));
    EXPECT_EQ(held.splits(), QList<QVTSecurityLotSplit *>{b});
    // a sold before the 2-for-1 split at 10 a share, c after it at 5.
    EXPECT_EQ(a->costBasis(), D("20"));
    EXPECT_EQ(c->costBasis(), D("5"));
}

TEST_F(SecurityLotTest, MisusesAreReported)
{
    // Collects failed checks so that the test can count them and read their messages.
    AssertionRecorder assertions;
    QVTSecurityLot &held = lot(at(2024, 1, 2), "-100", "10");
    QVTSecurityLot &other = lot(at(2024, 1, 2), "-100", "10");
    QVTSecurityLotSale *foreign = sell(other, at(2024, 2, 1), "-1", "20");
    EXPECT_EQ(held.costBasisAttributedToSale(foreign), Decimal());
    held.realizedCapitalGainForSale(foreign, std::nullopt, std::nullopt, std::nullopt, std::nullopt, calendar);
    // Both calls were given a sale belonging to another lot, and together they record one failure.
    // The cost query answers zero for such a sale.
    ASSERT_EQ(assertions.failures.size(), 1);
    EXPECT_TRUE(assertions.failures.first().contains(QStringLiteral("owned by this lot")));

    // The base class has no item type of its own: asking for it records a failure and returns 0.
    const QVTSecurityLotItem base(at(2024, 1, 2), &held);
    EXPECT_EQ(base.securityLotItemType(), 0);
    ASSERT_EQ(assertions.failures.size(), 2);
    EXPECT_TRUE(assertions.failures.last().contains(QStringLiteral("never be called on the base class")));
}

TEST(DateRange, HalfOpenWithOpenSides)
{
    // The start belongs to the range and the end does not, so adjoining ranges never count the
    // same moment twice. A missing side sets no limit in that direction.
    const QDateTime start = at(2024, 1, 1), end = at(2024, 2, 1);
    EXPECT_TRUE(qvtDateOccurrsBetweenStartDate(start, start, end));
    EXPECT_FALSE(qvtDateOccurrsBetweenStartDate(end, start, end));
    EXPECT_TRUE(qvtDateOccurrsBetweenStartDate(end, start, std::nullopt));
    EXPECT_TRUE(qvtDateOccurrsBetweenStartDate(at(1990, 1, 1), std::nullopt, end));
    EXPECT_FALSE(qvtDateOccurrsBetweenStartDate(at(2023, 12, 31), start, std::nullopt));
}
