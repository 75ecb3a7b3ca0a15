// Lots, sales, splits and incomes replayed from an account's line items.
#include "TransportTestSupport.h"

#include "portfolio/QVTAccountPortfolio.h"

#include <QTimeZone>

using mirvo::Decimal;

namespace {

// Gives each test a dollar account and one security, Acme. Tests post line items through trade(),
// then build a QVTAccountPortfolio over the account and read its items. The portfolio must be
// loaded after the trades it should show, because a second loadData() does not replay the account
// again.
class AccountPortfolioTest : public TransportTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the account and the security are both made
        // from what it prepares.
        TransportTest::SetUp();
        brokerage = account("Brokerage", "USD", 4);
        acme = package->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACM"), usd(), nullptr);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use both
        // pointers without checking them.
        ASSERT_TRUE(brokerage && acme);
    }

    // A line item of `type` moving `shares` at `price` a share, with an
    // optional income and distribution (1 cash, 3 reinvest).
    QVTLineItem *trade(const QDateTime &date, const char *type, const char *shares, const char *price = nullptr,
                       QVTSecurity *security = nullptr, const char *income = nullptr, qint32 distribution = 1)
    {
        // Each call makes its own transaction, so for line items of one day the order of the calls
        // is their order in the register. OrderRulesOfTheRegister depends on this.
        QVTLineItem *line = brokerage->insertNewTransaction(date);
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        t->setTransactionType(package->transactionTypeForIdentifier(QString::fromLatin1(type)));
        // Without a security the line falls back to Acme, so this helper cannot make a line that
        // has none; WhatIsPassedOver uses book() for that case.
        line->setSecurity(security ? security : acme);
        // Null leaves the share count unset, which is a different input from "0". The sign is the
        // caller's to give: sales and shares moved out are negative.
        line->setSecurityShares(shares ? std::optional<Decimal>(D(shares)) : std::nullopt);
        if (price)
            line->setSecurityPricePerShare(D(price));
        if (income)
            line->setSecurityIncome(D(income));
        line->setSecurityDistribution(distribution);
        t->endEditing();
        return line;
    }

    // Suits tests with a single security, since it returns just the first item, or null when the
    // account yields none. The caller passes in the portfolio so that it outlives this call and
    // the returned item can still be used.
    QVTPortfolioSecurityItem *loadedItem(QVTAccountPortfolio &portfolio)
    {
        portfolio.loadData();
        const QList<QVTPortfolioSecurityItem *> items = portfolio.orderedSecurityItems();
        return items.isEmpty() ? nullptr : items.first();
    }

    // Reads the sales in the lot's own order and keeps their signs. A sale without a share count
    // reads as zero, so the two cannot be told apart here.
    static QList<Decimal> soldShares(const QVTSecurityLot *lot)
    {
        QList<Decimal> shares;
        for (const QVTSecurityLotSale *sale : lot->sales())
            shares.append(sale->numberOfSoldShares().value_or(Decimal()));
        return shares;
    }

    QVTPrimaryAccount *brokerage = nullptr;
    QVTSecurity *acme = nullptr;
};

} // namespace

TEST_F(AccountPortfolioTest, SalesTakeTheOldestLotsFirst)
{
    trade(dayAt(2026, 1, 1), "Buy", "10", "10");
    trade(dayAt(2026, 2, 1), "Buy", "5", "12");
    trade(dayAt(2026, 3, 1), "Sell", "-12", "15");
    QVTAccountPortfolio portfolio(brokerage);
    QVTPortfolioSecurityItem *item = loadedItem(portfolio);
    ASSERT_NE(item, nullptr);
    const QList<QVTSecurityLot *> lots = item->lots();
    ASSERT_EQ(lots.size(), 2);
    // The sale of 12 uses up the 10 shares of January and takes the remaining 2 from February's 5,
    // which leaves 3 there.
    EXPECT_EQ(soldShares(lots[0]), QList<Decimal>{D("-10")});
    EXPECT_EQ(soldShares(lots[1]), QList<Decimal>{D("-2")});
    EXPECT_EQ(lots[1]->numberOfSharesOnDate(std::nullopt, true), D("3"));
    // The flag decides whether events at exactly the given date count: without the sale 10 + 5 =
    // 15 are held, with it 15 - 12 = 3.
    EXPECT_EQ(item->numberOfSharesOnDate(dayAt(2026, 3, 1), false), D("15"));
    EXPECT_EQ(item->numberOfSharesOnDate(dayAt(2026, 3, 1), true), D("3"));
    // 12 shares for 180: cost 100 of the first lot and 24 of the second.
    const mirvo::Calendar calendar(QTimeZone::utc());
    EXPECT_EQ(item->realizedCapitalGainsFromDate(std::nullopt, std::nullopt, std::nullopt, std::nullopt, calendar),
              D("56"));
    // Money paid is negative, so the 3 shares left from the lot bought at 12 have a basis of -36.
    EXPECT_EQ(item->costBasisOnDate(std::nullopt, true), D("-36"));
}

TEST_F(AccountPortfolioTest, SellingMoreThanHeldOpensARemainderLotOfNoCost)
{
    trade(dayAt(2026, 1, 1), "Buy", "10", "10");
    trade(dayAt(2026, 2, 1), "Sell", "-15", "10");
    QVTAccountPortfolio portfolio(brokerage);
    QVTPortfolioSecurityItem *item = loadedItem(portfolio);
    ASSERT_NE(item, nullptr);
    const QList<QVTSecurityLot *> lots = item->lots();
    ASSERT_EQ(lots.size(), 2);
    EXPECT_EQ(soldShares(lots[0]), QList<Decimal>{D("-10")});
    // The proceeds of 15 × 10 = 150 are shared out by shares: 10 of them bring 100 here, and the
    // other 5 bring 50 to the remainder lot.
    EXPECT_EQ(lots[0]->sales().first()->grossProceeds(), D("100"));
    // The 5 shares sold beyond the holding get a lot dated at the sale and closed by that same
    // sale. It has no purchase line item, and its 5 shares in and 5 out keep the total held at
    // zero instead of -5.
    const QVTSecurityLot *remainder = lots[1];
    EXPECT_EQ(remainder->purchaseDate(), dayAt(2026, 2, 1));
    EXPECT_EQ(remainder->shareCost(), D("0"));
    EXPECT_EQ(remainder->numberOfPurchasedShares(), D("5"));
    EXPECT_EQ(remainder->lineItem(), nullptr);
    EXPECT_EQ(soldShares(remainder), QList<Decimal>{D("-5")});
    EXPECT_EQ(remainder->sales().first()->grossProceeds(), D("50"));
    EXPECT_EQ(item->numberOfSharesOnDate(std::nullopt, true), D("0"));
    const mirvo::Calendar calendar(QTimeZone::utc());
    // The real lot gains 100 - 100 = 0, so the whole result is the remainder's 50 of proceeds
    // against no cost.
    EXPECT_EQ(item->realizedCapitalGainsFromDate(std::nullopt, std::nullopt, std::nullopt, std::nullopt, calendar),
              D("50"));
}

TEST_F(AccountPortfolioTest, OrderRulesOfTheRegister)
{
    // Two purchases of one day: the later in the register is sold first.
    const QDateTime day = dayAt(2026, 1, 5);
    // Both purchases carry the same date, so only the order of these two calls separates them.
    QVTLineItem *a = trade(day, "Buy", "10", "10");
    QVTLineItem *b = trade(day, "Buy", "6", "10");
    trade(dayAt(2026, 1, 6), "Sell", "-4", "11");
    // A sale placed before a purchase of its own day (earlier in the
    // register) does not see it.
    QVTSecurity *beta = package->insertNewSecurity(QStringLiteral("Beta"), QStringLiteral("BET"), usd(), nullptr);
    trade(dayAt(2026, 2, 1), "Buy", "3", "5", beta);
    trade(dayAt(2026, 3, 1), "Sell", "-2", "6", beta);
    // Entered after the sale of the same date, so it comes later in the register.
    QVTLineItem *sameDayBuy = trade(dayAt(2026, 3, 1), "Buy", "7", "6", beta);

    QVTAccountPortfolio portfolio(brokerage);
    portfolio.loadData();
    const QList<QVTPortfolioSecurityItem *> items = portfolio.orderedSecurityItems();
    ASSERT_EQ(items.size(), 2);
    ASSERT_EQ(items[0]->security(), acme); // "Acme" before "Beta"
    const QList<QVTSecurityLot *> lots = items[0]->lots();
    ASSERT_EQ(lots.size(), 2);
    // The lots come back in the order in which sales use them, so b, the later entry, stands
    // before a. Its 6 shares cover the sale of 4, and a is left untouched.
    EXPECT_EQ(lots[0]->lineItem(), b);
    EXPECT_EQ(lots[1]->lineItem(), a);
    EXPECT_EQ(soldShares(lots[0]), QList<Decimal>{D("-4")});
    EXPECT_TRUE(lots[1]->sales().isEmpty());

    const QList<QVTSecurityLot *> betaLots = items[1]->lots();
    // Two lots mean that no remainder lot was opened: the 3 shares of February cover the sale of
    // 2.
    ASSERT_EQ(betaLots.size(), 2);
    EXPECT_EQ(betaLots[1]->lineItem(), sameDayBuy);
    EXPECT_TRUE(betaLots[1]->sales().isEmpty());
    EXPECT_EQ(soldShares(betaLots[0]), QList<Decimal>{D("-2")});
}

TEST_F(AccountPortfolioTest, SplitsShareOutByHoldingAndMovesCarryTheirCost)
{
    trade(dayAt(2026, 1, 1), "Buy", "10", "1");
    trade(dayAt(2026, 1, 2), "Buy", "30", "1");
    // The share count of a split line is the number of shares added to the whole holding, not a
    // ratio.
    trade(dayAt(2026, 1, 3), "Split", "10");
    QVTSecurity *beta = package->insertNewSecurity(QStringLiteral("Beta"), QStringLiteral("BET"), usd(), nullptr);
    trade(dayAt(2026, 1, 1), "Buy", "5", "10", beta);
    trade(dayAt(2026, 1, 2), "Buy", "5", "12", beta);
    trade(dayAt(2026, 2, 1), "Move Shares", "-8", nullptr, beta);
    trade(dayAt(2026, 2, 2), "Move Shares", "8", nullptr, beta);

    QVTAccountPortfolio portfolio(brokerage);
    portfolio.loadData();
    const QList<QVTPortfolioSecurityItem *> items = portfolio.orderedSecurityItems();
    ASSERT_EQ(items.size(), 2);
    const QList<QVTSecurityLot *> lots = items[0]->lots();
    ASSERT_EQ(lots.size(), 2);
    ASSERT_EQ(lots[0]->splits().size(), 1);
    // The 10 new shares are divided by each lot's part of the 40 held: 10 × 10/40 = 2.5 here and
    // 10 × 30/40 = 7.5 for the other lot.
    EXPECT_EQ(lots[0]->splits().first()->shareAdjustment(), D("2.5"));
    EXPECT_EQ(lots[1]->splits().first()->shareAdjustment(), D("7.5"));
    EXPECT_EQ(items[0]->numberOfSharesOnDate(std::nullopt, true), D("50"));

    const QList<QVTSecurityLot *> betaLots = items[1]->lots();
    ASSERT_EQ(betaLots.size(), 3);
    EXPECT_EQ(soldShares(betaLots[0]), QList<Decimal>{D("-5")});
    // Shares moved out leave at their cost, so that the move realizes no gain: 5 × 10 = 50 from
    // this lot, then 3 × 12 = 36 from the next.
    EXPECT_EQ(betaLots[0]->sales().first()->grossProceeds(), D("50"));
    EXPECT_EQ(soldShares(betaLots[1]), QList<Decimal>{D("-3")});
    EXPECT_EQ(betaLots[1]->sales().first()->grossProceeds(), D("36"));
    // Moved in: a lot of no cost dated at the move.
    EXPECT_EQ(betaLots[2]->numberOfPurchasedShares(), D("8"));
    EXPECT_EQ(betaLots[2]->shareCost(), D("0"));
    EXPECT_EQ(betaLots[2]->purchaseDate(), dayAt(2026, 2, 2));
    const mirvo::Calendar calendar(QTimeZone::utc());
    EXPECT_EQ(items[1]->realizedCapitalGainsFromDate(std::nullopt, std::nullopt, std::nullopt, std::nullopt, calendar),
              D("0"));
}

TEST_F(AccountPortfolioTest, IncomesInCashAndReinvestedAndShortPositions)
{
    trade(dayAt(2026, 1, 10), "Dividend", nullptr, nullptr, nullptr, "12.50", 1);
    trade(dayAt(2026, 2, 10), "Dividend", "2", "10", nullptr, "20", 3);
    trade(dayAt(2026, 3, 10), "Interest Income", nullptr, nullptr, nullptr, "1.25", 2);
    QVTAccountPortfolio portfolio(brokerage);
    QVTPortfolioSecurityItem *item = loadedItem(portfolio);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->incomes().size(), 3);
    // Just the reinvested dividend opens a lot, with 2 shares at 10 for a cost of -20. It counts
    // as an income as well, so it appears in both lists.
    ASSERT_EQ(item->lots().size(), 1);
    EXPECT_EQ(item->lots().first()->numberOfPurchasedShares(), D("2"));
    EXPECT_EQ(item->lots().first()->shareCost(), D("-20"));
    // Zero in the first two arguments sets no limit, giving 12.50 + 20 + 1.25. A first argument of
    // 1 keeps the two dividends, and a second of 3 keeps the reinvested one.
    EXPECT_EQ(item->securityIncome(0, 0, std::nullopt, std::nullopt), D("33.75"));
    EXPECT_EQ(item->securityIncome(1, 0, std::nullopt, std::nullopt), D("32.50"));
    EXPECT_EQ(item->securityIncome(1, 3, std::nullopt, std::nullopt), D("20"));
    // The range is half-open: the end date's income is left out.
    EXPECT_EQ(item->securityIncome(0, 0, dayAt(2026, 1, 10), dayAt(2026, 3, 10)), D("32.50"));

    QVTSecurity *option = package->insertNewSecurity(QStringLiteral("Call"), QStringLiteral("CLL"), usd(), nullptr);
    trade(dayAt(2026, 4, 1), "Sell to Open", "-10", "2", option);
    trade(dayAt(2026, 4, 20), "Buy to Close", "10", "1", option);
    // A new portfolio is needed to see the option trades, since the first one has already been
    // loaded.
    QVTAccountPortfolio options(brokerage);
    options.loadData();
    const QList<QVTPortfolioSecurityItem *> items = options.orderedSecurityItems();
    ASSERT_EQ(items.size(), 2);
    ASSERT_EQ(items[1]->security(), option); // "Acme" before "Call"
    ASSERT_EQ(items[1]->lots().size(), 1);
    // A short position mirrors a long one: the lot opens with -10 shares and the 20 received as a
    // positive cost, and the purchase that closes it is recorded as a sale of +10.
    const QVTSecurityLot *shortLot = items[1]->lots().first();
    EXPECT_EQ(shortLot->numberOfPurchasedShares(), D("-10"));
    EXPECT_EQ(shortLot->shareCost(), D("20"));
    EXPECT_EQ(soldShares(shortLot), QList<Decimal>{D("10")});
    EXPECT_EQ(items[1]->numberOfSharesOnDate(std::nullopt, true), D("0"));
}

TEST_F(AccountPortfolioTest, WhatIsPassedOver)
{
    QVTAccountPortfolio empty(brokerage);
    empty.loadData();
    EXPECT_TRUE(empty.orderedSecurityItems().isEmpty());

    book(brokerage, dayAt(2026, 1, 1), "100"); // no security
    trade(dayAt(2026, 1, 2), "Buy", "0", "10");
    trade(dayAt(2026, 1, 3), "Buy", nullptr, "10");
    QVTAccountPortfolio portfolio(brokerage);
    portfolio.loadData();
    portfolio.loadData(); // once only
    const QList<QVTPortfolioSecurityItem *> items = portfolio.orderedSecurityItems();
    // The booking without a security adds no item. The two purchases without shares still bring in
    // Acme, but with no lots, and the second load does not add the item twice.
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0]->lots().isEmpty());
    EXPECT_TRUE(items[0]->incomes().isEmpty());
    EXPECT_EQ(items[0]->numberOfSharesOnDate(std::nullopt, true), D("0"));
    EXPECT_EQ(items[0]->accountPortfolio(), &portfolio);
}
