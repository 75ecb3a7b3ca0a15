/*
 * Checks the rules behind the export steps: which tax years are offered, how date ranges default,
 * and which accounts and categories are listed, preselected and tickable. The first tests call the
 * rules with plain values; the fixture tests run them on a QVTExportInfo over a freshly built
 * ExportTestBook. They call the prepare and preselect rules more than once, because a user can go
 * back and visit a step again.
 */
#include "ExportTestBook.h"

#include "QVTExportInfo.h"
#include "QVTExportStepRules.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of the list, so a comparison checks the sorting too, and a failure prints names
// instead of pointers.
QStringList namesOf(const QList<QVTPrimaryAccount *> &accounts)
{
    QStringList names;
    for (const QVTPrimaryAccount *account : accounts)
        names.append(account->name());
    return names;
}

} // namespace

TEST(ExportStepRules, TaxYearsCountWholeYearsSinceTheFirstDate)
{
    // From 15 March 2022 to 1 February 2025 two whole years have passed, so the list is 2022 plus
    // two more. By 1 April 2025 it is three, which adds 2025. With no whole year passed the first
    // year still stands alone.
    const mirvo::Calendar calendar(QTimeZone::utc());
    const QDateTime first = utcDay(2022, 3, 15);
    const struct {
        QDateTime now;
        QList<int> years;
    } cases[] = {
        {utcDay(2025, 2, 1), {2022, 2023, 2024}},       // the anniversary has not passed
        {utcDay(2025, 4, 1), {2022, 2023, 2024, 2025}}, // it has
        {utcDay(2022, 3, 15), {2022}},
        {utcDay(2022, 12, 31), {2022}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QVTExportStepRules::taxYears(first, c.now, calendar), c.years) << qPrintable(c.now.toString(Qt::ISODate));
}

TEST(ExportStepRules, ATaxYearRunsFromOneFirstOfJanuaryToTheNext)
{
    // One zone at UTC, one behind and one ahead. Both bounds must be local midnights: in New York
    // the year 2024 starts at 05:00 UTC on 1 January. The end is the first instant of the next
    // year, which fits a period whose end is excluded.
    for (const char *zone : {"UTC", "America/New_York", "Asia/Tokyo"}) {
        const mirvo::Calendar calendar{QTimeZone(zone)};
        QVTExportInfo info;
        QVTExportStepRules::chooseTaxYear(info, 2024, calendar);
        EXPECT_EQ(info.startDate(), QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone(zone))) << zone;
        EXPECT_EQ(info.endDate(), QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone(zone))) << zone;
    }
}

TEST(ExportStepRules, TypeDescriptions)
{
    EXPECT_EQ(QVTExportStepRules::fileTypeDescription(QVTExportInfo::QIF),
              QStringLiteral("Commonly used to transfer financial information between financial apps."));
    EXPECT_EQ(QVTExportStepRules::fileTypeDescription(QVTExportInfo::TXF),
              QStringLiteral("Used to transfer tax-related information to programs like TurboTax(c)."));
    // An unmatched type value gives an empty text; QString compares null and empty as equal.
    EXPECT_EQ(QVTExportStepRules::fileTypeDescription(2), QString());
}

class ExportStepsTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a half-built
    // book. Each test gets its own fixture object, and so its own document.
    void SetUp() override { ASSERT_TRUE(book.ok); }
    ExportTestBook book;
};

TEST_F(ExportStepsTest, DateRangeDefaultsToTheFirstTransactionAndIsKept)
{
    const QDateTime now = utcDay(2025, 6, 1, 9);
    QVTExportInfo empty(book.package.get());
    QVTExportStepRules::prepareDateRange(empty, now);
    EXPECT_EQ(empty.startDate(), now); // nothing booked yet

    // The later date is booked first and the earlier one in another account, so the start has to
    // be the earliest date of the whole document, not the first one entered.
    book.book(utcDay(2023, 5, 4), QStringLiteral("Later"), {{book.savings, "5"}});
    book.book(utcDay(2021, 2, 3), QStringLiteral("First"), {{book.euros, "5"}});
    QVTExportInfo info(book.package.get());
    QVTExportStepRules::prepareDateRange(info, now);
    EXPECT_EQ(info.startDate(), utcDay(2021, 2, 3));
    EXPECT_EQ(info.endDate(), now);
    // A second visit with a later clock must change neither the start chosen by hand nor the end
    // set the first time.
    info.setStartDate(utcDay(2022, 1, 1));
    QVTExportStepRules::prepareDateRange(info, utcDay(2026, 1, 1));
    EXPECT_EQ(info.startDate(), utcDay(2022, 1, 1));
    EXPECT_EQ(info.endDate(), now);
}

TEST_F(ExportStepsTest, QIFHoldsTheCurrencyOfTheTablesLastAccount)
{
    QVTExportInfo info(book.package.get());
    const QStringList listed = namesOf(QVTExportStepRules::listedAccounts(info));
    ASSERT_EQ(listed.last(), QStringLiteral("Savings")); // the table's order: by name
    // Savings is in dollars, so the dollar accounts are ticked and the euro account is locked out.
    // A refused tick returns false and leaves the list as it was.
    QVTExportStepRules::preselectAccounts(info);
    EXPECT_EQ(namesOf(info.exportAccounts()), (QStringList{"Brokerage", "Checking", "Savings"}));
    EXPECT_FALSE(QVTExportStepRules::isAccountEnabled(info, book.euros));
    EXPECT_FALSE(QVTExportStepRules::setAccountTicked(info, book.euros, true));
    EXPECT_FALSE(info.exportAccounts().contains(book.euros));

    // Back and forward again: preselected afresh, never twice.
    QVTExportStepRules::preselectAccounts(info);
    EXPECT_EQ(info.exportAccounts().size(), 3);

    // With nothing ticked every row is enabled; ticking the euro account
    // then disables the dollar ones.
    for (QVTPrimaryAccount *account : {book.brokerage, book.checking, book.savings})
        EXPECT_TRUE(QVTExportStepRules::setAccountTicked(info, account, false));
    // The last untick releases the currency, so the next account ticked decides it anew.
    EXPECT_TRUE(QVTExportStepRules::isAccountEnabled(info, book.euros));
    EXPECT_TRUE(QVTExportStepRules::setAccountTicked(info, book.euros, true));
    EXPECT_FALSE(QVTExportStepRules::isAccountEnabled(info, book.checking));
    EXPECT_EQ(info.exportAccounts(), QList<QVTPrimaryAccount *>{book.euros});
}

TEST_F(ExportStepsTest, TXFTicksAnyMixAndListsOnlyTaxCategories)
{
    QVTExportInfo info(book.package.get());
    info.setExportType(QVTExportInfo::TXF);
    QVTExportStepRules::preselectAccounts(info);
    // Unlike QIF, this type accepts accounts of several currencies side by side.
    EXPECT_EQ(namesOf(info.exportAccounts()), (QStringList{"Brokerage", "Checking", "Euros", "Savings"}));
    EXPECT_TRUE(QVTExportStepRules::setAccountTicked(info, book.euros, false));
    EXPECT_TRUE(QVTExportStepRules::setAccountTicked(info, book.euros, true));
    // Ticking a ticked account still reports success but must not add it twice.
    EXPECT_TRUE(QVTExportStepRules::setAccountTicked(info, book.euros, true));
    EXPECT_EQ(info.exportAccounts().count(book.euros), 1);
    for (QVTPrimaryAccount *account : info.exportAccounts())
        EXPECT_TRUE(QVTExportStepRules::isAccountEnabled(info, account));

    // Dining has no tax code and stays out. Charity comes first although the book inserts Salary
    // before it, so the order is not that of insertion.
    EXPECT_EQ(QVTExportStepRules::listedCategories(info), (QList<QVTCategory *>{book.charity, book.salary}));
    QVTExportStepRules::preselectCategories(info);
    EXPECT_EQ(info.exportCategories(), (QList<QVTCategory *>{book.charity, book.salary}));
    QVTExportStepRules::setCategoryTicked(info, book.charity, false);
    QVTExportStepRules::preselectCategories(info); // a visit again keeps the choice
    EXPECT_EQ(info.exportCategories(), QList<QVTCategory *>{book.salary});

    // The list is worked out from the current codes on each call, so clearing them empties it at
    // once.
    book.salary->setTaxCode(QString());
    book.charity->setTaxCode(QString());
    EXPECT_TRUE(QVTExportStepRules::listedCategories(info).isEmpty());
}
