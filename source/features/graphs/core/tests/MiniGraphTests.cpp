// The mini graph's figures: the period of each time frame, the pie's slices
// with "Other", the stored choices, and the spending per top-level category
// computed by its operation on a real document.
#include "TransportTestSupport.h"

#include "QVTMiniGraphOptions.h"
#include "QVTNetWorthCalculationOperation.h"
#include "QVTSpendingCalculationOperation.h"
#include "QVTSpendingPieSlices.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"
#include "runloop/OperationQueue.h"

#include <QTemporaryDir>

using namespace mirvo;
namespace Options = QVTMiniGraphOptions;

namespace {

// A moment in UTC, the zone of the calendar used below, so no daylight saving change can shift a
// month's edge.
QDateTime at(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc());
}

// The first of the month `months` away from the date's month.
QDateTime firstOfMonth(QDate day, int months)
{
    // Starting from day 1 avoids the clamping addMonths() does for days the target month lacks,
    // and years are crossed correctly: January 2026 with -1 gives 1 December 2025.
    return QDateTime(QDate(day.year(), day.month(), 1).addMonths(months), QTime(0, 0), QTimeZone::utc());
}

} // namespace

TEST(MiniGraphOptions, EachTimeFrameCoversWholeMonthsAroundToday)
{
    const Calendar calendar(QTimeZone::utc());
    // Mid-month, the first instant of a year, the last of a leap February.
    for (const QDateTime &today : {at(2025, 2, 15, 12), at(2026, 1, 1), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), QTimeZone::utc())}) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        const QDate day = today.date();
        // Periods include their start and exclude their end. For 15 February 2025 the last three
        // months run from 1 December 2024 to 1 March 2025, and the last twelve from 1 March 2024
        // to the same end, so both include the current month.
        const struct
        {
            // A plain int, so that the table can also hold 17, which is no time frame.
            int timeFrame;
            QDateTime start;
            QDateTime end;
        } cases[] = {
            {Options::ThisMonth, firstOfMonth(day, 0), firstOfMonth(day, 1)},
            {Options::LastMonth, firstOfMonth(day, -1), firstOfMonth(day, 0)},
            {Options::LastThreeMonths, firstOfMonth(day, -2), firstOfMonth(day, 1)},
            {Options::ThisYear, QDateTime(QDate(day.year(), 1, 1), QTime(0, 0), QTimeZone::utc()),
             QDateTime(QDate(day.year() + 1, 1, 1), QTime(0, 0), QTimeZone::utc())},
            {Options::LastTwelveMonths, firstOfMonth(day, -11), firstOfMonth(day, 1)},
            {17, firstOfMonth(day, 0), firstOfMonth(day, 1)}, // unknown: this month
        };
        for (const auto &c : cases) {
            const Options::Period period = Options::periodForTimeFrame(c.timeFrame, today, calendar);
            EXPECT_EQ(period.start, c.start) << c.timeFrame;
            EXPECT_EQ(period.end, c.end) << c.timeFrame;
            EXPECT_LE(period.start, today);
            // Last month is the one period that does not contain today. Its end may equal today,
            // as it does for the first instant of 2026, hence <= there and a strict < for the
            // others.
            EXPECT_TRUE(c.timeFrame == Options::LastMonth ? period.end <= today : today < period.end);
        }
    }
}

TEST(MiniGraphOptions, TheStoredChoicesReadWithTheirFallbacks)
{
    QTemporaryDir home;
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    // Points the shared defaults at a file in the temporary folder, where no key is set yet, so
    // the first three checks see the fallbacks and no real settings are touched.
    defaults.setPersistentDomainPath(home.filePath(QStringLiteral("defaults.ini")));
    EXPECT_EQ(Options::timeFrame(), Options::ThisMonth);
    EXPECT_EQ(Options::numberOfSlices(), 6);
    EXPECT_TRUE(Options::usesImages());
    defaults.setInteger(Options::ThisYear, QString::fromLatin1(Options::kTimeFrameKey));
    defaults.setInteger(4, QString::fromLatin1(Options::kNumberOfSlicesKey));
    defaults.setBool(false, QString::fromLatin1(Options::kUsesImagesKey));
    EXPECT_EQ(Options::timeFrame(), Options::ThisYear);
    EXPECT_EQ(Options::numberOfSlices(), 4);
    EXPECT_FALSE(Options::usesImages());
    // Bad values are handled in two ways: an unknown time frame falls back to this month, while a
    // slice count is clamped to the range 2 to 12, so 1 reads as 2 and 99 as 12.
    defaults.setInteger(17, QString::fromLatin1(Options::kTimeFrameKey));
    defaults.setInteger(1, QString::fromLatin1(Options::kNumberOfSlicesKey));
    EXPECT_EQ(Options::timeFrame(), Options::ThisMonth);
    EXPECT_EQ(Options::numberOfSlices(), 2);
    defaults.setInteger(99, QString::fromLatin1(Options::kNumberOfSlicesKey));
    EXPECT_EQ(Options::numberOfSlices(), 12);
    // The defaults object is shared by the whole process, so the keys are removed to let later
    // tests start from the fallbacks.
    for (const char *key : {Options::kTimeFrameKey, Options::kNumberOfSlicesKey, Options::kUsesImagesKey})
        defaults.removeObjectForKey(QString::fromLatin1(key));
}

TEST(MiniGraphSlices, MoreCategoriesThanSlicesEndInOneOtherSliceOfTheRest)
{
    std::vector<QVTSpendingSummary> summaries;
    // Listed from largest to smallest; the first ones keep their own slice, so the order of the
    // input decides what ends up in "Other".
    const char *amounts[] = {"50", "30", "10", "8", "6", "4", "2.5"};
    for (int i = 0; i < 7; ++i)
        summaries.push_back({QStringLiteral("C%1").arg(i), QStringLiteral("id%1").arg(i), QString(), D(amounts[i])});
    for (int count = 0; count <= 9; ++count) {
        SCOPED_TRACE(count);
        const std::vector<QVTSpendingSummary> slices = qvtSpendingPieSlices(summaries, count);
        // Fewer than two slices are never used: counts of 0 and 1 act like 2, which leaves one
        // category and "Other".
        const std::size_t shown = std::size_t(std::max(count, 2));
        // Seven categories fit into seven or more slices, so from a count of 7 the list comes back
        // unchanged and without "Other".
        if (summaries.size() <= shown) {
            EXPECT_EQ(slices, summaries);
            continue;
        }
        ASSERT_EQ(slices.size(), shown);
        Decimal rest;
        // "Other" takes the last slot, so the rest begins one before the count. With 6 slices it
        // is entries 5 and 6, 4 + 2.5 = 6.5; with 2 it is everything but the first, 60.5.
        for (std::size_t i = shown - 1; i < summaries.size(); ++i)
            rest = rest.add(summaries[i].amount);
        for (std::size_t i = 0; i + 1 < shown; ++i)
            EXPECT_EQ(slices[i], summaries[i]);
        EXPECT_EQ(slices.back().title, QStringLiteral("Other"));
        // The slice stands for several categories, so it carries no ID of a single one.
        EXPECT_TRUE(slices.back().accountID.isEmpty());
        EXPECT_EQ(slices.back().amount, rest);
    }
    EXPECT_TRUE(qvtSpendingPieSlices({}, 6).empty());
}

class SpendingCalculationTest : public TransportTest
{
protected:
    // Runs one calculation to its end and returns its summaries. It blocks on the operation
    // instead of spinning the event loop, so the summaries are read only after the work is done.
    // The tests save the document before each call.
    std::vector<QVTSpendingSummary> spending(const QDateTime &start, const QDateTime &end, QVTCurrency *base)
    {
        auto operation = std::make_shared<QVTSpendingCalculationOperation>(package, start, end, base->uniqueID());
        QVTNetWorthCalculationOperation::netWorthQueue().addOperation(operation);
        operation->waitUntilFinished();
        EXPECT_TRUE(operation->isComplete());
        return operation->summaries();
    }
};

TEST_F(SpendingCalculationTest, EachTopLevelExpenseCategoryCostsWhatItsLineItemsInThePeriodAddUpTo)
{
    QVTPrimaryAccount *checking = account("Checking");
    QVTPrimaryAccount *paris = account("Paris", "EUR");
    // The only rate in the document. Euros to dollars use it directly, dollars to euros by its
    // inverse.
    addRate(*package, "EUR", "USD", "1.5");
    QVTCategory *food = category("Food");
    QVTCategory *fruit = category("Food:Fruit");
    QVTCategory *books = category("Books");
    QVTCategory *travel = category("Travel");
    QVTCategory *salary = category("Salary", false);
    fruit->setStringValue(QStringLiteral("imageID"), QStringLiteral("category_dining.png"));
    book(checking, at(2025, 3, 1), "-40", food);          // the first instant counts
    book(checking, at(2025, 3, 20, 12), "-12.50", fruit); // a child counts for its parent
    book(checking, at(2025, 4, 1), "-999", food);         // the end is outside
    book(checking, at(2025, 2, 28, 23), "-999", food);    // and so is the day before
    book(checking, at(2025, 3, 5, 12), "-20", books);
    book(checking, at(2025, 3, 6, 12), "25", books);      // a refund above the cost: nothing spent
    book(paris, at(2025, 3, 7, 12), "-10", travel);       // 10 EUR at 1.5
    book(checking, at(2025, 3, 8, 12), "3000", salary);   // income is no spending
    ASSERT_TRUE(save(*package));

    // Food is 40 + 12.50 = 52.50 and Travel 10 * 1.5 = 15. Books nets to a refund of 5 and is left
    // out entirely, not listed as zero or negative, which is why just two entries remain.
    const std::vector<QVTSpendingSummary> march = spending(at(2025, 3, 1), at(2025, 4, 1), usd());
    ASSERT_EQ(march.size(), 2u);
    EXPECT_EQ(march[0].title, QStringLiteral("Food"));
    EXPECT_EQ(march[0].amount, D("52.50"));
    EXPECT_EQ(march[0].accountID, food->uniqueID());
    EXPECT_TRUE(march[0].imagePath.isEmpty()) << "a child's picture is not its parent's";
    EXPECT_EQ(march[1].title, QStringLiteral("Travel"));
    EXPECT_EQ(march[1].amount, D("15"));
    // In euros the dollars count at the rate the other way round.
    const std::vector<QVTSpendingSummary> inEuros = spending(at(2025, 3, 1), at(2025, 4, 1), eur());
    ASSERT_EQ(inEuros.size(), 2u);
    // 52.50 / 1.5 = 35, while the 10 euros of Travel need no conversion.
    EXPECT_EQ(inEuros[0].amount, D("35"));
    EXPECT_EQ(inEuros[1].amount, D("10"));
    // A currency no rate leads to counts at 1.
    QVTPrimaryAccount *london = account("London", "GBP");
    book(london, at(2025, 3, 9, 12), "-5", travel);
    ASSERT_TRUE(save(*package));
    const std::vector<QVTSpendingSummary> withPounds = spending(at(2025, 3, 1), at(2025, 4, 1), usd());
    ASSERT_EQ(withPounds.size(), 2u);
    // The earlier 15 dollars plus 5 pounds taken one to one; the amount is neither dropped nor an
    // error.
    EXPECT_EQ(withPounds[1].amount, D("20"));
    // A period without bookings gives an empty list, not categories with zero amounts.
    EXPECT_TRUE(spending(at(2025, 5, 1), at(2025, 6, 1), usd()).empty());

    // The child alone: its picture comes with it.
    category("Fruit Stand")->setStringValue(QStringLiteral("imageID"), QStringLiteral("category_dining.png"));
    // The name has no colon, so unlike "Food:Fruit" this category is top-level and is reported
    // under its own name.
    book(checking, at(2025, 5, 2, 12), "-7", package->categoryForFullName(QStringLiteral("Fruit Stand")));
    ASSERT_TRUE(save(*package));
    const std::vector<QVTSpendingSummary> may = spending(at(2025, 5, 1), at(2025, 6, 1), usd());
    ASSERT_EQ(may.size(), 1u);
    // The stored value is only a file name; the summary turns it into a path within the
    // application's resources.
    EXPECT_EQ(may[0].imagePath, QStringLiteral(":/model/images/category_dining.png"));
}
