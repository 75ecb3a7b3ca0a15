/*
 * Checks how optional decimal prices become the doubles that a graph plots, first on bare values
 * and then on price records stored in a package. The price helper turns table text into an
 * optional decimal, with a null pointer standing for a missing price in both tests.
 */
#include "PackageTestSupport.h"

#include "QVTHiLoCloseGraphPriceValues.h"

#include "primary/QVTAccountsPackage.h"
#include "securities/QVTSecurityPrice.h"

#include <QDateTime>

#include <gtest/gtest.h>

using mirvo::Decimal;

namespace {

std::optional<Decimal> price(const char *text)
{
    if (!text)
        return std::nullopt;
    return Decimal::fromString(QString::fromLatin1(text));
}

TEST(HiLoCloseGraphPriceValuesTest, DecimalsGoStraightToDouble)
{
    struct Case
    {
        const char *price;
        double value;
    };
    // Single precision would give 1234567.875, 16777216 and 0.100000001.
    const Case cases[] = {
        {"1234567.89", 1234567.89}, {"16777217", 16777217.0}, {"0.1", 0.1}, {"-3.25", -3.25}, {nullptr, 0},
    };
    // EXPECT_EQ compares doubles exactly, so even a tiny rounding step on the way fails. 16777217
    // is 2^24 + 1, the first whole number a float cannot hold.
    for (const Case &c : cases)
        EXPECT_EQ(QVTHiLoCloseGraphPriceValues::graphValue(price(c.price)), c.value) << (c.price ? c.price : "none");
}

TEST(HiLoCloseGraphPriceValuesTest, PointsAndExtremesOfStoredPrices)
{
    const auto package = makeDocumentPackage();
    auto *context = package->managedObjectContext();
    QList<QVTSecurityPrice *> prices;
    const auto add = [&](const char *open, const char *close, const char *high, const char *low) {
        // The day is the count of prices so far plus one, so the records fall on successive days
        // of May.
        QVTSecurityPrice *p = QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(
            QStringLiteral("S1"), QDateTime(QDate(2012, 5, int(prices.size()) + 1), QTime(12, 0)), context);
        p->setOpeningPrice(price(open));
        p->setClosingPrice(price(close));
        p->setHighPrice(price(high));
        p->setLowPrice(price(low));
        prices.append(p);
    };
    add("10.5", "11.25", "12", "9.75");
    add(nullptr, "1234567.89", nullptr, nullptr);

    EXPECT_EQ(QVTHiLoCloseGraphPriceValues::dataPoint(*prices.at(0)), QVTHiLoCloseDataPointMake(10.5, 11.25, 12, 9.75));
    EXPECT_EQ(QVTHiLoCloseGraphPriceValues::dataPoint(*prices.at(1)), QVTHiLoCloseDataPointMake(0, 1234567.89, 0, 0));
    // The maximum does not look at highs alone: the only high is 12, yet the second record's close
    // wins.
    EXPECT_EQ(QVTHiLoCloseGraphPriceValues::maxValue(prices), 1234567.89);
    EXPECT_EQ(QVTHiLoCloseGraphPriceValues::minValue(prices), 9.75); // missing prices are skipped

    // A kind that no price has counts as 0; no prices at all give 0.
    EXPECT_EQ(QVTHiLoCloseGraphPriceValues::minValue({prices.at(1)}), 0);
    EXPECT_EQ(QVTHiLoCloseGraphPriceValues::maxValue({}), 0);
    EXPECT_EQ(QVTHiLoCloseGraphPriceValues::minValue({}), 0);
}

} // namespace
