// Line items between dates, totals in one currency, balances on a date and
// the value of an account's securities.
#include "TransportTestSupport.h"

#include "portfolio/QVTAccountPortfolio.h"
#include "primary/QVTMissingExchangeRates.h"

#include "locale/Locale.h"

using namespace mirvo;

namespace {

// Books a few transactions with fixed dates and amounts, then compares what the package, an
// account and a portfolio compute from them with totals worked out by hand. Amounts pass through
// two stages: the items in a date range are selected and added up, then converted with rates
// stored in the package. A conversion without a usable rate does not fail; it goes on with a
// substitute rate and notes the currency pair in the QVTMissingExchangeRates the caller passes in.
// That collector keeps what earlier calls put into it, so the order of calls sharing one matters
// within a test.
class CalculationsTest : public TransportTest
{
};

// Keeps the order of the list it is given, so the comparisons below check the order of the line
// items as well as their selection.
QList<Decimal> accountAmounts(const QList<QVTLineItem *> &lineItems)
{
    QList<Decimal> amounts;
    for (const QVTLineItem *lineItem : lineItems)
        amounts.append(lineItem->accountAmount());
    return amounts;
}

} // namespace

TEST_F(CalculationsTest, UncategorisedLineItemsFromTheStartDateUpToTheEndDate)
{
    QVTPrimaryAccount *checking = account("Checking");
    QVTPrimaryAccount *savings = account("Savings");
    // Booking without a category leaves the other side of the transaction with no account. That
    // side is what a null account selects below, which is why 10 booked on checking shows up as
    // -10.
    book(checking, dayAt(2026, 1, 1), "10");  // uncategorised -10 on the start date
    book(checking, dayAt(2026, 1, 2), "20");
    book(savings, dayAt(2026, 1, 2), "25");
    book(checking, dayAt(2026, 1, 3), "30");  // on the end date
    // The other side of this one has an account, so it must be absent from the null-account lists,
    // while its own side appears as 40 in the list for checking.
    book(checking, dayAt(2026, 1, 2), "40", category("Food"));

    // The start is included and the end is not: -10 on January 1 is in, -30 on January 3 is out.
    EXPECT_EQ(accountAmounts(package->lineItemsFromAccount(nullptr, dayAt(2026, 1, 1), dayAt(2026, 1, 3))),
              QList<Decimal>({D("-10"), D("-20"), D("-25")}));
    // An invalid QDateTime leaves that end of the range open, so -30 now comes in too.
    EXPECT_EQ(accountAmounts(package->lineItemsFromAccount(nullptr, QDateTime(), QDateTime())),
              QList<Decimal>({D("-10"), D("-20"), D("-25"), D("-30")}));
    EXPECT_EQ(accountAmounts(package->lineItemsFromAccount(nullptr, dayAt(2026, 1, 2), QDateTime())),
              QList<Decimal>({D("-20"), D("-25"), D("-30")}));

    // Only line items of transactions with a line item in a given source account.
    const QList<QVTPrimaryAccount *> onlySavings{savings};
    // The -25 side has no account itself; it is picked because its sibling line item lies in
    // savings.
    EXPECT_EQ(accountAmounts(package->lineItemsFromAccount(nullptr, QDateTime(), QDateTime(), onlySavings)),
              QList<Decimal>({D("-25")}));
    // An empty list of source accounts lets nothing through, which differs from leaving the
    // argument out.
    EXPECT_TRUE(package->lineItemsFromAccount(nullptr, QDateTime(), QDateTime(), QList<QVTPrimaryAccount *>()).isEmpty());
    // With an account, its own date rules.
    EXPECT_EQ(accountAmounts(package->lineItemsFromAccount(checking, dayAt(2026, 1, 2), dayAt(2026, 1, 3))),
              QList<Decimal>({D("20"), D("40")}));
}

TEST_F(CalculationsTest, SumTypesSelectTheSignOfTheAmounts)
{
    QVTPrimaryAccount *checking = account("Checking");
    for (const char *amount : {"5", "-3", "-2"})
        book(checking, dayAt(2026, 2, 1), amount);
    // These are the items on checking alone, 5, -3 and -2; the opposite sides would cancel them
    // out.
    const QList<QVTLineItem *> lineItems = checking->orderedLineItems();
    // Type 0 adds everything (5 - 3 - 2 = 0), type 1 the negative amounts (-3 - 2 = -5) and type 2
    // the positive ones (5). Numbers outside that range, such as 3 and -1, give zero and not an
    // error.
    const struct
    {
        qint32 sumType;
        const char *total;
    } cases[] = {{0, "0"}, {1, "-5"}, {2, "5"}, {3, "0"}, {-1, "0"}};
    for (const auto &c : cases) {
        QVTMissingExchangeRates missing;
        EXPECT_EQ(package->totalLineItems(lineItems, c.sumType, nullptr, &missing), D(c.total)) << c.sumType;
        EXPECT_TRUE(missing.isEmpty());
    }
}

TEST_F(CalculationsTest, TotalsConvertThroughTheRatesAndNameTheMissingOnes)
{
    QVTPrimaryAccount *dollars = account("Dollars");
    QVTPrimaryAccount *euros = account("Euros", "EUR");
    QVTCurrency *gbp = package->insertNewCurrency(QStringLiteral("GBP"), QStringLiteral("Pound"), QStringLiteral("£"), nullptr);
    QVTCurrency *chf = package->insertNewCurrency(QStringLiteral("CHF"), QStringLiteral("Franc"), QStringLiteral("Fr."), nullptr);
    QVTPrimaryAccount *pounds = package->insertNewPrimaryAccount(QStringLiteral("Pounds"), 0, gbp, nullptr);
    QVTPrimaryAccount *francs = package->insertNewPrimaryAccount(QStringLiteral("Francs"), 0, chf, nullptr);
    ASSERT_TRUE(pounds && francs);
    QVTLineItem *dollar = book(dollars, dayAt(2026, 3, 1), "7.50");
    QVTLineItem *euro = book(euros, dayAt(2026, 3, 1), "10.05");
    QVTLineItem *pound = book(pounds, dayAt(2026, 3, 1), "4");
    QVTLineItem *franc = book(francs, dayAt(2026, 3, 1), "3");
    addRate(*package, "EUR", "USD", "1.1");
    // With no CHF to USD rate stored, the conversion falls back on this one turned round, and a
    // rate of zero has no inverse.
    addRate(*package, "USD", "CHF", "0"); // the reverse of CHF to USD is zero

    // 10.05 × 1.1 = 11.055, rounded as currencies round: 11.06.
    QVTMissingExchangeRates missing;
    // The dollar item needs no rate and goes in as it is: 7.50 + 11.06 = 18.56.
    EXPECT_EQ(package->totalLineItems({dollar, euro}, 0, usd(), &missing), D("18.56"));
    EXPECT_TRUE(missing.isEmpty());

    // A missing rate counts as 1, a zero reverse rate as 0, and both are named.
    EXPECT_EQ(package->totalLineItems({dollar, euro, pound, franc}, 0, usd(), &missing), D("22.56"));
    // The total was 7.50 + 11.06 + 4 × 1 + 3 × 0 = 22.56. The CHF pair comes first although the
    // pound item precedes the franc item in the list, so the pairs do not follow the order in
    // which they were met.
    EXPECT_EQ(missing.pairs(), QList<QVTMissingExchangeRates::Pair>(
                                   {{QStringLiteral("CHF"), QStringLiteral("USD")}, {QStringLiteral("GBP"), QStringLiteral("USD")}}));

    // Without a currency nothing is converted.
    QVTMissingExchangeRates none;
    // The bare numbers are added across currencies: 7.50 + 10.05 + 4 = 21.55.
    EXPECT_EQ(package->totalLineItems({dollar, euro, pound}, 2, nullptr, &none), D("21.55"));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(CalculationsTest, BalanceOnADateInAnotherCurrency)
{
    QVTPrimaryAccount *euros = account("Euros", "EUR");
    book(euros, dayAt(2026, 1, 1), "100");
    book(euros, dayAt(2026, 1, 5), "50");
    addRate(*package, "EUR", "USD", "1.25");

    QVTMissingExchangeRates missing;
    // The 50 booked on January 5 itself is not counted until a later date is asked for.
    EXPECT_EQ(euros->balanceForDate(dayAt(2026, 1, 5), eur(), &missing), D("100")); // before the date
    // Both bookings count by now: (100 + 50) × 1.25 = 187.5.
    EXPECT_EQ(euros->balanceForDate(dayAt(2026, 1, 6), usd(), &missing), D("187.5"));
    // A null currency gives zero here, unlike totalLineItems, which then adds the amounts
    // unconverted.
    EXPECT_EQ(euros->balanceForDate(dayAt(2026, 1, 6), nullptr, &missing), D("0"));
    EXPECT_TRUE(missing.isEmpty());

    QVTCurrency *gbp = package->insertNewCurrency(QStringLiteral("GBP"), QStringLiteral("Pound"), QStringLiteral("£"), nullptr);
    // No rate leads from EUR to GBP, so 150 passes through at a rate of 1 and the pair is
    // recorded.
    EXPECT_EQ(euros->balanceForDate(dayAt(2026, 1, 6), gbp, &missing), D("150"));
    EXPECT_TRUE(missing.contains(QStringLiteral("EUR"), QStringLiteral("GBP")));
}

TEST_F(CalculationsTest, SecuritiesAreValuedInTheirOwnCurrencyThenConverted)
{
    QVTPrimaryAccount *brokerage = account("Brokerage", "USD", 4);
    QVTSecurity *fund = package->insertNewSecurity(QStringLiteral("Euro Fund"), QStringLiteral("EFD"), eur(), nullptr);
    QVTSecurity *stock = package->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACM"), usd(), nullptr);
    ASSERT_TRUE(fund && stock);
    // The purchase prices of 12, 50 and 13 differ from the quoted prices added below, so a value
    // computed from what was paid would not match the expected totals.
    buy(brokerage, fund, dayAt(2026, 1, 10), "10", "12");
    buy(brokerage, stock, dayAt(2026, 1, 10), "3", "50");
    buy(brokerage, fund, dayAt(2026, 1, 20), "5", "13");
    addPrice(*package, fund, dayAt(2026, 1, 10, 18), "12.5");
    addPrice(*package, fund, dayAt(2026, 1, 21), "13.333");
    addPrice(*package, stock, dayAt(2026, 1, 1), "40");
    addRate(*package, "EUR", "USD", "1.2");

    QVTAccountPortfolio portfolio(brokerage);
    portfolio.loadData();
    // Stops the test here if an item is lacking, because the next lines index the list directly.
    ASSERT_EQ(portfolio.orderedSecurityItems().size(), 2);
    EXPECT_EQ(portfolio.orderedSecurityItems()[0]->security(), stock); // "Acme" before "Euro Fund"
    const QVTPortfolioSecurityItem &fundItem = *portfolio.orderedSecurityItems()[1];
    // The flag decides whether trades on the date itself count: the 5 shares bought on January 20
    // make the difference between 10 and 15. Without a date every trade counts.
    EXPECT_EQ(fundItem.numberOfSharesOnDate(dayAt(2026, 1, 20), false), D("10"));
    EXPECT_EQ(fundItem.numberOfSharesOnDate(dayAt(2026, 1, 20), true), D("15"));
    EXPECT_EQ(fundItem.numberOfSharesOnDate(std::nullopt, false), D("15"));

    QVTMissingExchangeRates missing;
    // Nothing held before the first purchase.
    EXPECT_EQ(brokerage->securitiesValueOnDate(dayAt(2026, 1, 10), usd(), &missing), D("0"));
    // 10 × 12.5 EUR = 125 EUR = 150 USD, and 3 × 40 USD.
    EXPECT_EQ(brokerage->securitiesValueOnDate(dayAt(2026, 1, 15), usd(), &missing), D("270"));
    // Without a currency argument the result is in the account's own, here USD, hence the same
    // 270.
    EXPECT_EQ(brokerage->securitiesValueOnDate(dayAt(2026, 1, 15)), D("270"));
    // 15 × 13.333 = 199.995 EUR, rounded to 200.00, then 240 USD; and 120 USD.
    EXPECT_EQ(brokerage->securitiesValueOnDate(dayAt(2026, 1, 22), usd(), &missing), D("360"));
    EXPECT_TRUE(missing.isEmpty());
    // In euros: 125 EUR, and 120 USD through the reverse rate (100 EUR).
    EXPECT_EQ(brokerage->securitiesValueOnDate(dayAt(2026, 1, 15), eur(), &missing), D("225"));
    EXPECT_TRUE(missing.isEmpty());

    // A security without a currency is valued in the account's.
    fund->setCurrency(nullptr);
    // The fund's price of 12.5 is now read as dollars: 10 × 12.5 + 3 × 40 = 245, with no rate
    // involved.
    EXPECT_EQ(brokerage->securitiesValueOnDate(dayAt(2026, 1, 15), usd(), &missing), D("245"));
    EXPECT_TRUE(missing.isEmpty());
    QVTCurrency *gbp = package->insertNewCurrency(QStringLiteral("GBP"), QStringLiteral("Pound"), QStringLiteral("£"), nullptr);
    // The dollar total goes through at 1 for want of a rate, and the pair named starts from the
    // account's currency.
    EXPECT_EQ(brokerage->securitiesValueOnDate(dayAt(2026, 1, 15), gbp, &missing), D("245"));
    EXPECT_TRUE(missing.contains(QStringLiteral("USD"), QStringLiteral("GBP")));
}

TEST_F(CalculationsTest, DisplayCurrencyFromTheSettingElseTheLocale)
{
    // The current locale is shared by the whole process, so it is put back at the end; otherwise
    // later tests would run under ja_JP.
    const Locale saved = Locale::current();
    Locale::setCurrent(Locale(QStringLiteral("de_DE")));
    // Saving first clears the settings' dirty state, so the check below can tell whether merely
    // asking for the currency writes one.
    save(*package);
    EXPECT_EQ(package->displayCurrency(), eur());
    EXPECT_FALSE(package->dirtySettings()); // asking writes nothing
    EXPECT_FALSE(package->settingsObjectForKey(QString::fromLatin1(QVTBaseCurrencyCodeKey)).isValid());

    package->setDisplayCurrency(usd());
    EXPECT_TRUE(package->dirtySettings());
    EXPECT_EQ(package->settingsObjectForKey(QString::fromLatin1(QVTBaseCurrencyCodeKey)), QVariant(QStringLiteral("USD")));
    EXPECT_EQ(package->displayCurrency(), usd());

    // A code no currency has falls back to the locale's, or none.
    package->setSettingsObject(QStringLiteral("XXX"), QString::fromLatin1(QVTBaseCurrencyCodeKey));
    EXPECT_EQ(package->displayCurrency(), eur());
    Locale::setCurrent(Locale(QStringLiteral("ja_JP")));
    // The locale's currency has to exist in the package as well; no yen was inserted here, so
    // there is nothing to return.
    EXPECT_EQ(package->displayCurrency(), nullptr);
    Locale::setCurrent(saved);
}
