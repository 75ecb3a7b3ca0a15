// Exchange rates and security prices as the calculations read them.
#include "PackageTestSupport.h"

#include "primary/QVTMissingExchangeRates.h"

#include "calendar/Calendar.h"

using namespace mirvo;

namespace {

// Amounts are given as text so that a value such as 1.1 reaches Decimal without passing through a
// binary double.
Decimal dec(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

QDateTime utc(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// Starts each test with a document written to a temporary directory. Rates and prices are inserted
// as bare records into its context, and most tests look them up without saving, so the lookups
// have to see unsaved records too.
class PricesAndRatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_package = makeDocumentPackage();
        // The later save() call names no path, so the document is given its place on disk here.
        ASSERT_TRUE(m_package->writeToURL(m_dir.filePath(QStringLiteral("Doc")), nullptr));
    }
    ManagedObjectContext *context() const { return m_package->managedObjectContext(); }
    // The cast gives null if the package holds another kind of feature, so tests assert on the
    // result before they rely on it.
    QVTCurrencyFeaturePackage *currencies() const
    {
        return dynamic_cast<QVTCurrencyFeaturePackage *>(m_package->currencyFeaturePackage());
    }
    QVTSecurityFeaturePackage *securities() const
    {
        return dynamic_cast<QVTSecurityFeaturePackage *>(m_package->securityFeaturePackage());
    }
    // A rate of nullopt still inserts a record for the pair. That differs from having no record at
    // all, and the cases below tell both apart from a stored zero.
    void addRate(const char *from, const char *to, std::optional<Decimal> rate)
    {
        ManagedObject *record = context()->insertNewObject(QStringLiteral("CurrencyExchangeRate"));
        record->setStringValue(QStringLiteral("fromCode"), QString::fromLatin1(from));
        record->setStringValue(QStringLiteral("toCode"), QString::fromLatin1(to));
        record->setDecimalValue(QStringLiteral("exchangeRate"), rate);
    }
    void addPrice(const char *securityID, const QDateTime &date, std::optional<Decimal> close)
    {
        ManagedObject *record = context()->insertNewObject(QStringLiteral("Price"));
        record->setStringValue(QStringLiteral("securityID"), QString::fromLatin1(securityID));
        record->setDateValue(QStringLiteral("date"), date);
        record->setDecimalValue(QStringLiteral("closingPrice"), close);
    }

    // Members are destroyed in reverse order, so the directory has to stand before the package:
    // the package is then gone before its files are removed.
    QTemporaryDir m_dir;
    std::shared_ptr<QVTAccountsPackage> m_package;
};

} // namespace

TEST_F(PricesAndRatesTest, ExchangeRateFromStoredPairOrItsReverse)
{
    ASSERT_NE(currencies(), nullptr);
    addRate("EUR", "USD", dec("1.25"));
    // 0.5 is deliberately not the reciprocal of 1.25, which would be 0.8, so the result shows
    // which of the two records was read.
    addRate("USD", "EUR", dec("0.5")); // the stored direction wins over the reverse
    // Only GBP to USD is stored, so USD to GBP is worked out as 1 / 0.8 = 1.25.
    addRate("GBP", "USD", dec("0.8"));
    addRate("CHF", "USD", dec("3"));
    addRate("JPY", "USD", Decimal(0));
    addRate("SEK", "USD", std::nullopt);
    addRate("NOK", "DKK", std::nullopt);

    // The flagged field says whether the lookup has to note the pair as missing. A rate can be
    // present and flagged at once, as for the zero in JPY.
    struct Case
    {
        const char *from;
        const char *to;
        std::optional<Decimal> rate;
        bool flagged;
    } cases[] = {
        {"EUR", "USD", dec("1.25"), false},
        {"USD", "EUR", dec("0.5"), false},
        {"USD", "GBP", dec("1.25"), false},
        {"USD", "CHF", Decimal(1).divide(Decimal(3)), false},
        {"USD", "JPY", Decimal(0), true},     // a zero reverse gives zero, and says so
        {"USD", "SEK", std::nullopt, true},   // a reverse record without a rate
        {"NOK", "DKK", std::nullopt, true},   // a stored record without a rate
        {"USD", "AUD", std::nullopt, true},   // nothing stored either way
        {"", "USD", std::nullopt, true},
        {"EUR", "", std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + "->" + c.to);
        // A new record for each case keeps the size at 0 or 1, so a pair noted by an earlier case
        // can't hide a missing one here.
        QVTMissingExchangeRates missing;
        const auto rate = currencies()->exchangeRateFrom(QString::fromLatin1(c.from), QString::fromLatin1(c.to), &missing);
        EXPECT_EQ(rate, c.rate);
        // The pair is noted in the direction asked for, even where only the reverse record exists,
        // as for USD to SEK.
        EXPECT_EQ(missing.contains(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.flagged);
        EXPECT_EQ(missing.size(), c.flagged ? 1 : 0);
        // Without a record to fill the answer is the same.
        EXPECT_EQ(currencies()->exchangeRateFrom(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.rate);
    }
}

TEST_F(PricesAndRatesTest, ExchangeRatesReadTheSavedStore)
{
    addRate("EUR", "USD", dec("1.1"));
    Error error;
    ASSERT_TRUE(m_package->save(&error)) << error.localizedDescription().toStdString();
    // The scratch pad is a package of its own, so the rate can reach it only through the store.
    // That is why the save has to come first.
    auto scratch = m_package->makeScratchPadAccountsPackage();
    auto *feature = dynamic_cast<QVTCurrencyFeaturePackage *>(scratch->currencyFeaturePackage());
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->exchangeRateFrom(QStringLiteral("EUR"), QStringLiteral("USD")), dec("1.1"));
    // 1 / 1.1 has no finite decimal form, so the expected value comes from the same division and
    // not from a rounded literal.
    EXPECT_EQ(feature->exchangeRateFrom(QStringLiteral("USD"), QStringLiteral("EUR")), Decimal(1).divide(dec("1.1")));
}

TEST(MissingExchangeRates, PairsAreDistinctAndSorted)
{
    // USD to EUR is added twice and counts once, while EUR to USD is a pair of its own. CHF comes
    // in last through unite, yet sorts first.
    QVTMissingExchangeRates missing;
    missing.add(QStringLiteral("USD"), QStringLiteral("EUR"));
    missing.add(QStringLiteral("EUR"), QStringLiteral("USD"));
    missing.add(QStringLiteral("USD"), QStringLiteral("EUR"));
    QVTMissingExchangeRates other;
    other.add(QStringLiteral("CHF"), QStringLiteral("USD"));
    missing.unite(other);
    const QList<QVTMissingExchangeRates::Pair> expected{{QStringLiteral("CHF"), QStringLiteral("USD")},
                                                        {QStringLiteral("EUR"), QStringLiteral("USD")},
                                                        {QStringLiteral("USD"), QStringLiteral("EUR")}};
    EXPECT_EQ(missing.pairs(), expected);
    // Lookup respects direction: CHF to USD is held, its reverse is not.
    EXPECT_FALSE(missing.contains(QStringLiteral("USD"), QStringLiteral("CHF")));
}

TEST_F(PricesAndRatesTest, PriceIsTheLatestRecordNoLaterThanTheDay)
{
    ASSERT_NE(securities(), nullptr);
    // The times of day vary on purpose. A record counts for the whole of its day, so the one at
    // 16:00 on 1 January already answers a question put at 00:00 that day.
    addPrice("S-1", utc(2026, 1, 1, 16), dec("10.5"));
    addPrice("S-1", utc(2026, 1, 5, 20), dec("11.25"));
    addPrice("S-1", utc(2026, 1, 10), dec("12"));
    // A record without a closing price isn't passed over. On 20 January it is the latest one, so
    // the answer is no price and not the 12 of 10 January.
    addPrice("S-1", utc(2026, 1, 15), std::nullopt);
    // This lies between two S-1 records, so a lookup that ignored the id would give 99 for S-1 on
    // 7 January.
    addPrice("S-2", utc(2026, 1, 7), dec("99"));
    const Calendar calendar; // UTC

    struct Case
    {
        const char *id;
        QDateTime date;
        std::optional<Decimal> price;
    } cases[] = {
        {"S-1", utc(2025, 12, 31, 23, 59), std::nullopt}, // before the first record
        {"S-1", utc(2026, 1, 1), dec("10.5")},             // later the same day still counts
        {"S-1", utc(2026, 1, 5, 8), dec("11.25")},
        {"S-1", utc(2026, 1, 7), dec("11.25")},            // no record needed on the day itself
        {"S-1", utc(2026, 1, 9, 23, 59), dec("11.25")},
        {"S-1", utc(2026, 1, 10), dec("12")},
        {"S-1", utc(2026, 1, 20), std::nullopt},            // the latest record holds no closing price
        {"S-2", utc(2026, 1, 8), dec("99")},
        {"S-3", utc(2026, 1, 8), std::nullopt},
        {"", utc(2026, 1, 8), std::nullopt},
        {"S-1", QDateTime(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(securities()->priceForSecurityWithId(QString::fromLatin1(c.id), c.date, calendar), c.price);
    }
}

TEST_F(PricesAndRatesTest, PriceDayFollowsTheCalendarsTimeZone)
{
    // 2026-01-05 20:00 UTC is already 2026-01-06 in UTC+10.
    addPrice("S-1", utc(2026, 1, 5, 20), dec("11"));
    // The offset is in seconds, and a fixed offset keeps daylight saving out of the arithmetic.
    const Calendar sydney(QTimeZone(10 * 3600));
    // 12:00 UTC is 22:00 on 5 January in this zone, and that day ends at 14:00 UTC. The price at
    // 20:00 UTC therefore belongs to the next day and must not be seen.
    EXPECT_EQ(securities()->priceForSecurityWithId(QStringLiteral("S-1"), utc(2026, 1, 5, 12), sydney), std::nullopt);
    // 14:00 UTC is local midnight, the first moment of 6 January. The price falls at 06:00 of that
    // same local day, so it counts although it lies six hours ahead of the question.
    EXPECT_EQ(securities()->priceForSecurityWithId(QStringLiteral("S-1"), utc(2026, 1, 5, 14), sydney), dec("11"));
    EXPECT_EQ(securities()->priceForSecurityWithId(QStringLiteral("S-1"), utc(2026, 1, 5, 12), Calendar()), dec("11"));
}
