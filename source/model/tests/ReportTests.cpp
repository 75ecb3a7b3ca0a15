// Report definitions: the date options on every day of three years against
// dates worked out with plain day arithmetic, the worked dates, the choice of
// accounts and categories, the liability accounts, the caches, a report kept
// through a save, and the name-ordered report list.
#include "LedgerTestSupport.h"

#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include "primary/QVTCategory.h"
#include "store/ManagedObjectContext.h"

#include <QTimeZone>

using namespace mirvo;

namespace {

// Names make failures readable and allow comparing objects from different packages. A full name
// includes the parents, as in Food:Dining.
template <typename T>
QStringList fullNamesOf(const QList<T *> &objects)
{
    QStringList names;
    for (const T *object : objects)
        names.append(object->fullName());
    return names;
}

// The first of the month `months` after the first of d's month.
QDate firstOfMonth(const QDate &d, int months = 0)
{
    // Going by the first of the month keeps addMonths exact, since it otherwise shortens a day
    // that the target month lacks.
    return QDate(d.year(), d.month(), 1).addMonths(months);
}

// The day `months` months before, with a day past the month's end running
// on into the next month (31 February is early March).
QDate monthsBackRollingOver(const QDate &d, int months)
{
    // For 31 March 2012 and one month this is 1 February plus 30 days, which is 2 March. QDate's
    // own addMonths would stop at 29 February instead.
    return firstOfMonth(d, -months).addDays(d.day() - 1);
}

QDate sundayOf(const QDate &d)
{
    // Qt numbers Monday 1 to Sunday 7, and the remainder turns Sunday into 0. Wednesday 16 May
    // 2012 goes back three days to the 13th, while a Sunday stays where it is.
    return d.addDays(-(d.dayOfWeek() % 7));
}

QDate firstOfQuarter(const QDate &d)
{
    // The integer division drops the month's place within its quarter: May gives (5 - 1) / 3 * 3 +
    // 1 = 4, so 1 April.
    return QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
}

// What each option means, worked out on days.
std::pair<QDate, QDate> expectedPeriod(qint32 option, const QDate &today)
{
    // Periods are half open: the second day is the first one no longer included. Options that run
    // up to and including today therefore end at tomorrow.
    const QDate tomorrow = today.addDays(1), sunday = sundayOf(today), month = firstOfMonth(today),
                quarter = firstOfQuarter(today), year(today.year(), 1, 1);
    switch (option) {
    case 0: return {tomorrow.addDays(-7), tomorrow};
    case 1: return {sunday.addDays(-7), sunday};
    case 2: return {sunday, sunday.addDays(7)};
    // The months are counted back from tomorrow and not from today. On 16 May 2012 this gives 17
    // April up to, but not including, 17 May.
    case 3: return {monthsBackRollingOver(tomorrow, 1), tomorrow};
    case 4: return {month.addMonths(-1), month};
    // Six whole months that leave out the current one: any day in May 2012 gives 1 November 2011
    // to 1 May 2012.
    case 5: return {month.addMonths(-6), month};
    case 6: return {month, month.addMonths(1)};
    case 7: return {monthsBackRollingOver(tomorrow, 3), tomorrow};
    case 8: return {quarter.addMonths(-3), quarter};
    case 9: return {quarter, quarter.addMonths(3)};
    case 10: return {monthsBackRollingOver(tomorrow, 12), tomorrow};
    case 11: return {year.addYears(-1), year};
    case 12: return {year, year.addYears(1)};
    case 14: return {sunday.addDays(7), sunday.addDays(14)};
    case 15: return {month.addMonths(1), month.addMonths(2)};
    case 16: return {quarter.addMonths(3), quarter.addMonths(6)};
    case 17: return {year.addYears(1), year.addYears(2)};
    // Option 13, the custom one, has no period of its own and ends up here with two invalid dates;
    // the table test skips it.
    default: return {};
    }
}

// Adds reports with a fixed calendar and a stopped clock to the ledger fixture, so that the
// expected periods don't depend on the day or the zone in which the tests run.
class ReportTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A failed ASSERT in the base set-up only returns from that function. Without this check
        // the set-up would carry on with objects that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        context->processPendingChanges();
    }

    QVTReportsFeaturePackage &reports() { return *QVTAccountsPackageReports::reportsFeaturePackage(*package); }

    // A report computed in the zone, today being noon of the day there.
    QVTReport *report(const QString &name = QStringLiteral("Spending"), const QDate &today = QDate(2012, 5, 16),
                      const QTimeZone &zone = QTimeZone::utc())
    {
        // The calendar and the clock are given the same zone. The calendar decides where a day
        // begins and the clock which day it is, so a mismatch could move today by a day.
        QVTReport *made = reports().insertNewReportName(name, 1, usd);
        made->setCalendar(Calendar(zone));
        setToday(made, today, zone);
        return made;
    }

    static void setToday(QVTReport *report, const QDate &today, const QTimeZone &zone = QTimeZone::utc())
    {
        // Noon is far from either end of the day, so a clock change at night can't push it onto a
        // neighbouring date. The lambda holds its own copy, so time stands still until the next
        // call.
        const QDateTime now(today, QTime(12, 0), zone);
        report->setClock([now] { return now; });
    }

    static QDateTime midnight(const QDate &day, const QTimeZone &zone = QTimeZone::utc())
    {
        // Midnight on the zone's clock, expressed in UTC: in New York it is 05:00 UTC in winter
        // and 04:00 in summer. A day whose midnight the zone skips needs startOfDay instead.
        return QDateTime(day, QTime(0, 0), zone).toUTC();
    }

    // Parents missing from the path are created along with the category, so Food:Dining also
    // yields Food.
    QVTCategory *nested(const QString &fullName)
    {
        QVTCategory *made = package->insertNewCategoryWithFullName(fullName, true, true, nullptr);
        EXPECT_NE(made, nullptr) << fullName.toStdString();
        return made;
    }
};

TEST_F(ReportTest, EveryOptionOnEveryDayOfThreeYearsGivesItsPeriodAndReadsBack)
{
    // A zone with daylight saving: every period starts at local midnight.
    const QTimeZone zone("America/New_York");
    ASSERT_TRUE(zone.isValid());
    QVTReport *r = report(QStringLiteral("Table"), QDate(2011, 1, 1), zone);
    // The range includes the leap day of 2012 and each change to and from daylight saving in those
    // years, 1096 days in all with 17 options each.
    for (QDate day(2011, 1, 1); day <= QDate(2013, 12, 31); day = day.addDays(1)) {
        // The same report serves for the whole range, so dates still held from the day before
        // would fail the comparison too.
        setToday(r, day, zone);
        for (qint32 option = 0; option <= 17; ++option) {
            if (option == 13)
                continue;
            r->setSemanticDateOption(option);
            const auto [start, end] = expectedPeriod(option, day);
            // The option is recognised from the date rule's attributes, as the test of rules
            // beyond the options shows. Two options that set the same attributes could not both
            // pass here. ASSERT stops at the first mismatch, where EXPECT could print thousands.
            ASSERT_EQ(r->semanticDateOption(), option) << day.toString(Qt::ISODate).toStdString();
            ASSERT_EQ(r->startDate(), midnight(start, zone))
                << "option " << option << " on " << day.toString(Qt::ISODate).toStdString();
            ASSERT_EQ(r->endDate(), midnight(end, zone))
                << "option " << option << " on " << day.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST_F(ReportTest, WorkedDatesOfTheOptions)
{
    struct Case
    {
        QDate today;
        qint32 option;
        QDate start, end;
    };
    // The end is the first day after the period: option 0 on 16 May covers the seven days from the
    // 10th to the 16th and ends at the 17th.
    const Case cases[] = {
        {QDate(2012, 5, 16), 4, QDate(2012, 4, 1), QDate(2012, 5, 1)},
        {QDate(2012, 5, 16), 14, QDate(2012, 5, 20), QDate(2012, 5, 27)},
        {QDate(2012, 5, 16), 0, QDate(2012, 5, 10), QDate(2012, 5, 17)},
        {QDate(2012, 5, 16), 5, QDate(2011, 11, 1), QDate(2012, 5, 1)},
        // 31 March less a month is 31 February: 2 March.
        {QDate(2012, 3, 30), 3, QDate(2012, 3, 2), QDate(2012, 3, 31)},
        {QDate(2012, 3, 31), 3, QDate(2012, 3, 1), QDate(2012, 4, 1)},
        {QDate(2012, 3, 31), 7, QDate(2012, 1, 1), QDate(2012, 4, 1)},
        // A Sunday is the first day of its own week.
        {QDate(2012, 5, 13), 2, QDate(2012, 5, 13), QDate(2012, 5, 20)},
        {QDate(2012, 5, 13), 1, QDate(2012, 5, 6), QDate(2012, 5, 13)},
    };
    QVTReport *r = report();
    for (const Case &c : cases) {
        // Today changes before the option is set, and the dates are read only after both.
        setToday(r, c.today);
        r->setSemanticDateOption(c.option);
        EXPECT_EQ(r->startDate(), midnight(c.start)) << c.option;
        EXPECT_EQ(r->endDate(), midnight(c.end)) << c.option;
    }
}

TEST_F(ReportTest, ZonesOfAFixedOffsetCountTheirOwnDays)
{
    // West of UTC before 1970 and far east of it: midnight is local.
    const QTimeZone west(-5 * 3600), east(14 * 3600);
    QVTReport *r = report(QStringLiteral("West"), QDate(1969, 12, 31), west);
    r->setSemanticDateOption(6);
    // Five hours west of UTC, local midnight is 05:00 UTC on the same date. The start lies before
    // 1970 and the end after it, so the period spans the zero point of Unix time.
    EXPECT_EQ(r->startDate(), QDateTime(QDate(1969, 12, 1), QTime(5, 0), QTimeZone::utc()));
    EXPECT_EQ(r->endDate(), QDateTime(QDate(1970, 1, 1), QTime(5, 0), QTimeZone::utc()));
    r->setCalendar(Calendar(east));
    // Noon on 16 May at UTC+14 is still 22:00 on 15 May in UTC, so a report that took the UTC date
    // would be a day behind.
    setToday(r, QDate(2012, 5, 16), east);
    r->setSemanticDateOption(0);
    // The local period runs from 10 to 17 May. Midnight fourteen hours ahead of UTC is 10:00 UTC
    // on the day before, hence the 9th and the 16th.
    EXPECT_EQ(r->startDate(), QDateTime(QDate(2012, 5, 9), QTime(10, 0), QTimeZone::utc()));
    EXPECT_EQ(r->endDate(), QDateTime(QDate(2012, 5, 16), QTime(10, 0), QTimeZone::utc()));
}

TEST_F(ReportTest, ADayWhoseMidnightTheZoneSkipsStartsAtItsFirstHour)
{
    // Summer time began at midnight of 21 October 2012 there.
    const QTimeZone zone("America/Sao_Paulo");
    ASSERT_TRUE(zone.isValid());
    QVTReport *r = report(QStringLiteral("South"), QDate(2012, 10, 20), zone);
    r->setSemanticDateOption(0);
    // With 20 October as today, the period ends where the 21st begins. That day has no 00:00, and
    // its first moment is 01:00 local time.
    EXPECT_EQ(r->endDate(), QDate(2012, 10, 21).startOfDay(zone).toUTC());
    EXPECT_EQ(r->endDate().toTimeZone(zone).time(), QTime(1, 0));
    // Only the end meets the skipped hour. The start is still an ordinary midnight seven calendar
    // days earlier, so the period is an hour shorter than seven times 24 hours.
    EXPECT_EQ(r->startDate(), midnight(QDate(2012, 10, 14), zone));
}

TEST_F(ReportTest, RulesBeyondTheOptions)
{
    QVTReport *r = report();
    // A week counted back from its anchor starts on the Sunday before it.
    r->setDateIntervalType(QVTFCalendarIntervalWeek);
    r->setDateIntervalCount(1);
    r->setDateRoundDirection(1);
    r->setDurationIntervalType(QVTFCalendarIntervalWeek);
    r->setDurationIntervalCount(1);
    r->setDurationOccursBeforeDate(true);
    // Today is Wednesday 16 May, so the anchor is Sunday the 13th, and one week before it starts
    // on the 6th.
    EXPECT_EQ(r->startDate(), midnight(QDate(2012, 5, 6)));
    EXPECT_EQ(r->endDate(), midnight(QDate(2012, 5, 13)));
    EXPECT_EQ(r->semanticDateOption(), 2) << "before is not among the tested attributes of this week";

    // No length and no step: an empty period at the start of today.
    r->setDateIntervalCount(0);
    r->setDurationIntervalCount(0);
    r->setDateRoundDirection(2);
    EXPECT_EQ(r->startDate(), midnight(QDate(2012, 5, 16)));
    EXPECT_EQ(r->endDate(), midnight(QDate(2012, 5, 16)));

    // Last year counted backwards is no option of its own.
    r->setSemanticDateOption(11);
    // The direction does count for this option, unlike for the week above, so the rule no longer
    // matches and reads back as custom.
    r->setDurationOccursBeforeDate(true);
    EXPECT_EQ(r->semanticDateOption(), 13);

    // A fixed date: always custom. The period runs up to the end of that
    // day, and its own year is not counted as the first.
    r->setSemanticDateOption(12);
    r->setDate(QDateTime(QDate(2009, 7, 4), QTime(15, 0), QTimeZone::utc()));
    EXPECT_EQ(r->semanticDateOption(), 13);
    // The year comes from the fixed date and not from the clock, which still says 2012. The start
    // is 1 January of the year before 2009, so the period covers all of 2008 and then 2009 up to
    // and including 4 July.
    EXPECT_EQ(r->startDate(), midnight(QDate(2008, 1, 1)));
    EXPECT_EQ(r->endDate(), midnight(QDate(2009, 7, 5)));

    // Custom keeps the rule: only rounding and direction are reset.
    r->setSemanticDateOption(13);
    // The fixed date and the yearly interval are left over from the steps before. Choosing custom
    // must not clear them, or the user's own rule would be lost.
    EXPECT_TRUE(r->date().isValid());
    EXPECT_EQ(r->dateRoundDirection(), 2);
    EXPECT_TRUE(r->durationOccursBeforeDate());
    EXPECT_EQ(r->dateIntervalType(), QVTFCalendarIntervalYear);
}

TEST_F(ReportTest, ANewReportAndItsTypes)
{
    // Made without the fixture's helper, which would replace the calendar and the clock, so the
    // values below are those a new report gets by itself.
    QVTReport *r = reports().insertNewReportName(QStringLiteral("New"), 3, usd);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name(), QStringLiteral("New"));
    EXPECT_EQ(r->reportType(), 3);
    EXPECT_EQ(r->currency(), usd);
    EXPECT_EQ(r->calendarID(), QStringLiteral("gregorian"));
    EXPECT_TRUE(r->includeUncategorizedLineItems());
    EXPECT_FALSE(r->includeScheduledTransactions());
    EXPECT_EQ(r->dateRoundDirection(), 1);
    EXPECT_EQ(r->categoryFilterOption(), 1);
    EXPECT_FALSE(r->uniqueID().isEmpty());
    EXPECT_NE(r->uniqueID(), reports().insertNewReportName(QStringLiteral("Other"), 3, usd)->uniqueID());

    EXPECT_EQ(QVTReport::displayNameForReportType(0), QStringLiteral("Income & Expense"));
    EXPECT_EQ(QVTReport::displayNameForReportType(8), QStringLiteral("Debt/Liability"));
    EXPECT_EQ(QVTReport::displayNameForReportType(15), QStringLiteral("Forecast"));
    // Numbers on either side of the known range fall back to the name of type 0.
    EXPECT_EQ(QVTReport::displayNameForReportType(16), QStringLiteral("Income & Expense"));
    EXPECT_EQ(QVTReport::displayNameForReportType(-1), QStringLiteral("Income & Expense"));
    // The largest quint64 is a limit that no real column count can exceed.
    EXPECT_EQ(r->maxNumberOfDataColumnsForExpenseTableReport(nullptr), std::numeric_limits<quint64>::max());
    // March and April are the two sides of a quarter's edge, and December checks the last quarter.
    EXPECT_EQ(QVTReport::quarterStartMonthForMonth(3), 1);
    EXPECT_EQ(QVTReport::quarterStartMonthForMonth(4), 4);
    EXPECT_EQ(QVTReport::quarterStartMonthForMonth(12), 10);
}

TEST_F(ReportTest, ACalendarNoOneMakesIsReportedAndTheOptionStillApplies)
{
    QVTReport *r = report();
    r->setCalendarID(QStringLiteral("klingon"));
    // An unknown identifier is stored without complaint and gives no calendar. The complaint comes
    // only when the option is set.
    EXPECT_FALSE(r->calendar().has_value());
    // The recorder has to exist before the setter runs, so that it can collect the expected
    // assertion.
    AssertionRecorder recorder;
    r->setSemanticDateOption(4);
    EXPECT_EQ(recorder.failures, QStringList{QStringLiteral("A report must have a calendar")});
    EXPECT_EQ(r->semanticDateOption(), 4);
    // The dates still come out on UTC days, the same ones option 4 gives with a proper calendar.
    EXPECT_EQ(r->startDate(), midnight(QDate(2012, 4, 1)));
    EXPECT_EQ(r->endDate(), midnight(QDate(2012, 5, 1)));
}

TEST_F(ReportTest, EverySetterDropsTheCachesItFeeds)
{
    // Each read fills a cache and the next setter has to empty it, so the reads between the
    // setters matter. Taking one out would let a setter that keeps old data go unnoticed.
    QVTReport *r = report();
    r->setSemanticDateOption(12);
    EXPECT_EQ(r->startDate(), midnight(QDate(2012, 1, 1)));
    r->setSemanticDateOption(4);
    EXPECT_EQ(r->startDate(), midnight(QDate(2012, 4, 1)));
    // The rule of option 4 now hangs on August 2010 and not on today. With a fixed date the date's
    // own month isn't counted as the first one, so the start is 1 June and not 1 July.
    r->setDate(QDateTime(QDate(2010, 8, 20), QTime(9, 0), QTimeZone::utc()));
    EXPECT_EQ(r->startDate(), midnight(QDate(2010, 6, 1))) << "two months back from the fixed date";
    setToday(r, QDate(2012, 9, 1));
    // An invalid date removes the fixed one and the rule follows the clock again: from 1 September
    // 2012, last month starts on 1 August.
    r->setDate(QDateTime());
    EXPECT_EQ(r->startDate(), midnight(QDate(2012, 8, 1)));
    // A calendar in another zone moves the period to its midnight.
    const QTimeZone tokyo("Asia/Tokyo");
    r->setCalendar(Calendar(tokyo));
    // Tokyo is nine hours ahead, so the start moves to 15:00 UTC on 31 July.
    EXPECT_EQ(r->startDate(), midnight(QDate(2012, 8, 1), tokyo));

    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *rent = category(QStringLiteral("Rent"));
    EXPECT_EQ(fullNamesOf(r->destinationAccounts()), (QStringList{"Food", "Rent"}));
    // Under the initial option 1 the stored categories are the ones left out, so storing Food
    // leaves Rent. Option 0 below turns the same stored list into the ones kept.
    r->setStoredDestinationAccounts({food});
    EXPECT_EQ(fullNamesOf(r->destinationAccounts()), QStringList{"Rent"});
    r->setCategoryFilterOption(0);
    EXPECT_EQ(fullNamesOf(r->destinationAccounts()), QStringList{"Food"});
    r->setCategoryFilterOption(2);
    // Under option 2 the predicate alone decides. Food is still the stored category, yet only Rent
    // is returned.
    r->setCategoryPredicate(Predicate::parse(QStringLiteral("name BEGINSWITH 'R'")));
    EXPECT_EQ(fullNamesOf(r->destinationAccounts()), QStringList{"Rent"});
    (void)rent;

    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    r->setStoredSourceAccounts({savings});
    EXPECT_EQ(fullNamesOf(r->sourceAccounts()), QStringList{"Savings"});
    // The criteria replace the stored list, so Checking comes back although only Savings is
    // stored. Without a predicate all accounts match, whereas category criteria without a
    // predicate match nothing.
    r->setUseAccountSmartCriteria(true);
    EXPECT_EQ(fullNamesOf(r->sourceAccounts()), (QStringList{"Checking", "Savings"})) << "criteria without a predicate";
    r->setAccountPredicate(Predicate::parse(QStringLiteral("name == 'Checking'")));
    EXPECT_EQ(r->sourceAccounts(), QList<QVTPrimaryAccount *>{checking});
}

TEST_F(ReportTest, CategoryFilters)
{
    QVTCategory *dining = nested(QStringLiteral("Food:Dining"));
    QVTCategory *food = dining->parentCategory();
    nested(QStringLiteral("Food:Dining:Lunch"));
    QVTCategory *travel = nested(QStringLiteral("Travel"));
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTReport *r = report();
    // Destinations include accounts as well as categories, because money can also move to another
    // account. The account comes ahead of the categories, and each parent ahead of its children.
    const QStringList everything{"Checking", "Food", "Food:Dining", "Food:Dining:Lunch", "Travel"};

    EXPECT_EQ(fullNamesOf(r->destinationAccounts()), everything) << "every category, none stored";
    r->setCategoryFilterOption(0);
    EXPECT_TRUE(r->destinationAccounts().isEmpty()) << "only the stored ones, none stored";
    r->setCategoryFilterOption(2);
    EXPECT_TRUE(r->destinationAccounts().isEmpty()) << "criteria without a predicate";

    // A category stored beside its own parent comes once.
    r->setCategoryFilterOption(0);
    // Under option 0 a stored category brings its whole subtree, so Lunch appears without being
    // stored. Dining is reached both by itself and through Food and must appear only once.
    r->setStoredDestinationAccounts({dining, food, checking});
    EXPECT_EQ(fullNamesOf(r->destinationAccounts()), (QStringList{"Checking", "Food", "Food:Dining", "Food:Dining:Lunch"}));
    // The stored list gives back just what was chosen, without the subtree, and in display order
    // and not in the order it was set.
    EXPECT_EQ(fullNamesOf(r->storedDestinationAccounts()), (QStringList{"Checking", "Food", "Food:Dining"}));
    r->setCategoryFilterOption(1);
    // Leaving out works on the stored objects alone and not on their subtrees: Lunch stays
    // although both Food and Food:Dining are left out. Checking was stored too, so it is missing
    // as well.
    EXPECT_EQ(fullNamesOf(r->destinationAccounts()), (QStringList{"Food:Dining:Lunch", "Travel"}));

    // A deleted category drops out of the stored list.
    context->deleteObject(travel);
    context->processPendingChanges();
    EXPECT_EQ(fullNamesOf(r->destinationAccounts()), QStringList{"Food:Dining:Lunch"});
}

TEST_F(ReportTest, HiddenAccountsCountOnlyWhenTheDocumentCountsThem)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *attic = account(QStringLiteral("Attic"));
    attic->setBoolValue(QStringLiteral("hidden"), true);
    QVTReport *r = report();
    package->setUseHiddenAccountsInCalculations(false);
    context->processPendingChanges();

    // Nothing is stored yet, which means all accounts, and even then the hidden one is left out.
    EXPECT_EQ(r->sourceAccounts(), QList<QVTPrimaryAccount *>{checking});
    r->setStoredSourceAccounts({attic, checking});
    EXPECT_EQ(r->sourceAccounts(), QList<QVTPrimaryAccount *>{checking});
    // An empty stored list stands for all accounts. The choice between all and stored must
    // therefore be made before hidden accounts are removed, or this report would suddenly cover
    // Checking.
    r->setStoredSourceAccounts({attic});
    EXPECT_TRUE(r->sourceAccounts().isEmpty()) << "a list of hidden accounts only is not an empty list";
    EXPECT_EQ(fullNamesOf(r->destinationAccounts()), QStringList{"Checking"});

    package->setUseHiddenAccountsInCalculations(true);
    // The setting belongs to the package and not to the report, so no setter of the report has
    // dropped its caches; this does it by hand.
    r->invalidateCachedData();
    // The stored choice of Attic was kept all along and takes effect once hidden accounts count.
    EXPECT_EQ(r->sourceAccounts(), QList<QVTPrimaryAccount *>{attic});
    EXPECT_EQ(fullNamesOf(r->destinationAccounts()), (QStringList{"Attic", "Checking"}));
}

TEST_F(ReportTest, LiabilityAccountsAreDebtsByTypeOrByBalanceAtTheEnd)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *loan = account(QStringLiteral("Loan"), 10);
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    QVTPrimaryAccount *wallet = account(QStringLiteral("Wallet"), 9);
    // Checking is overdrawn at the end of April and so counts as a debt. The loan has no bookings
    // and counts by its type alone, while savings, with a balance of 5, doesn't count.
    book(checking, dayAt(2012, 4, 10), "-10");
    book(savings, dayAt(2012, 4, 10), "5");
    book(wallet, dayAt(2012, 4, 10), "20");
    book(wallet, dayAt(2012, 5, 3), "-30"); // overdrawn only after the end
    context->processPendingChanges();
    QVTReport *r = report();
    // Last month is April 2012 and ends at 1 May. The wallet stands at 20 then and falls to -10
    // only on 3 May, so it isn't a liability in this report.
    r->setSemanticDateOption(4);
    EXPECT_EQ(r->sourceAccountsForLiabilityReport(nullptr), (QList<QVTPrimaryAccount *>{checking, loan}));
    // Net worth takes in assets and debts alike, so all four accounts are there.
    EXPECT_EQ(r->sourceAccountsForNetWorthReport(nullptr).size(), 4);
}

TEST_F(ReportTest, TheCurrencyFallsBackToTheDocumentDefault)
{
    QVTReport *r = report();
    EXPECT_EQ(r->currencyForNetWorthReport(nullptr), usd);
    r->setCurrency(eur);
    EXPECT_EQ(r->currencyForExpenseReport(nullptr), eur);
    // The currency is deleted from the document and not cleared on the report, so the report has
    // to cope with its own choice having disappeared.
    context->deleteObject(eur);
    context->processPendingChanges();
    QVTCurrency *fallback = r->currencyForNetWorthReport(nullptr);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback, package->defaultCurrencyCreate(false));
}

TEST_F(ReportTest, AReportKeepsEverythingThroughASave)
{
    QVTCategory *dining = nested(QStringLiteral("Food:Dining"));
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTReport *r = report(QStringLiteral("Kept"));
    r->setSemanticDateOption(8);
    r->setIncludeScheduledTransactions(true);
    // Account and category choices are stored although option 2 picks categories by predicate.
    // They have to survive the save even while they aren't in use.
    r->setStoredSourceAccounts({checking});
    r->setStoredDestinationAccounts({dining});
    r->setCategoryFilterOption(2);
    r->setCategoryPredicate(Predicate::parse(QStringLiteral("taxable == 1")));
    r->setAccountPredicate(Predicate::parse(QStringLiteral("type IN {0, 1}")));
    r->setCurrency(eur);
    const QString id = r->uniqueID();
    Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();

    auto reopened = makeDocumentPackage();
    ASSERT_TRUE(reopened->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
    // The reopened package has objects of its own, so everything below is compared by id, name or
    // text and not by pointer.
    const QList<QVTReport *> list = QVTAccountsPackageReports::reportsFeaturePackage(*reopened)->orderedReports();
    ASSERT_EQ(list.size(), 1);
    QVTReport *back = list.first();
    EXPECT_EQ(back->uniqueID(), id);
    EXPECT_EQ(back->semanticDateOption(), 8);
    EXPECT_TRUE(back->includeScheduledTransactions());
    EXPECT_EQ(back->categoryFilterOption(), 2);
    EXPECT_EQ(back->categoryPredicate().predicateFormat(), QStringLiteral("taxable == 1"));
    // The expected text also goes through the parser, since a parsed set need not print with the
    // same spacing as it was typed.
    EXPECT_EQ(back->accountPredicate().predicateFormat(), Predicate::parse(QStringLiteral("type IN {0, 1}")).predicateFormat());
    EXPECT_EQ(fullNamesOf(back->storedSourceAccounts()), QStringList{"Checking"});
    EXPECT_EQ(fullNamesOf(back->storedDestinationAccounts()), QStringList{"Food:Dining"});
    // A lost currency gives an empty string here, so the comparison fails instead of the test
    // crashing.
    EXPECT_EQ(back->currency() ? back->currency()->code() : QString(), QStringLiteral("EUR"));

    // Its choices go with it.
    QVTAccountsPackageReports::reportsFeaturePackage(*reopened)->deleteReport(back);
    reopened->managedObjectContext()->processPendingChanges();
    Error fetchError;
    // The saved report had one account and one category chosen. The records that link them to it
    // must be deleted with the report, while the account and category are not its property.
    EXPECT_TRUE(reopened->managedObjectContext()
                    ->executeFetchRequest(FetchRequest(QStringLiteral("ReportAccountItem")), &fetchError)
                    .isEmpty());
    EXPECT_TRUE(reopened->managedObjectContext()
                    ->executeFetchRequest(FetchRequest(QStringLiteral("ReportCategoryItem")), &fetchError)
                    .isEmpty());
}

TEST_F(ReportTest, TheReportListIsByNameAndDroppedOnEveryChange)
{
    // The names are inserted out of alphabetical order, so a list in order of insertion would
    // fail.
    report(QStringLiteral("Travel"));
    QVTReport *assets = report(QStringLiteral("Assets"));
    report(QStringLiteral("Moving"));
    int drops = 0;
    // The callback writes to drops by reference. The counter is declared before the token and so
    // outlives it.
    const ObserverToken token = reports().addOrderedReportsObserver([&drops] { ++drops; });
    // Asks for the list anew on each call, which shows whether a held list was really dropped
    // after a change.
    auto names = [this] {
        QStringList found;
        for (const QVTReport *r : reports().orderedReports())
            found.append(r->name());
        return found;
    };
    EXPECT_EQ(names(), (QStringList{"Assets", "Moving", "Travel"}));

    // Not a report at all: a transaction.
    drops = 0;
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    book(checking, dayAt(2012, 1, 1), "3");
    EXPECT_EQ(names(), (QStringList{"Assets", "Moving", "Travel"}));
    // Only that the list was dropped is checked, not how often, since booking a transaction
    // changes several objects.
    EXPECT_GT(drops, 0);

    drops = 0;
    // Renaming moves the report from first to last place, so an old order can't pass by chance.
    assets->setName(QStringLiteral("Zoo"));
    EXPECT_EQ(names(), (QStringList{"Moving", "Travel", "Zoo"}));
    EXPECT_GT(drops, 0);

    EXPECT_TRUE(reports().deleteReport(assets));
    EXPECT_EQ(names(), (QStringList{"Moving", "Travel"}));
    EXPECT_TRUE(reports().deleteReport(assets)) << "deleted already";
}

TEST_F(ReportTest, ANewDocumentStartsWithItsStarterReports)
{
    // Which reports a document set up (or converted) starts with, from what
    // it holds already.
    struct Case
    {
        const char *what;
        qint32 accountType; // -1: no account
        bool hidden;
        qint32 existingReportType; // -1: none
        QStringList expected; // "name type option", in the order made
    };
    // Each entry ends in the report type and the date option: the first is type 1 over option 12,
    // the current year, and the last is type 3 over the twelve months to date.
    const QStringList everyday = {QStringLiteral("This Year's Expenses 1 12"),
                                  QStringLiteral("Last Month to Date Expenses 1 3"), QStringLiteral("My Worth 3 10")};
    const QStringList all = QStringList{QStringLiteral("Portfolio 12 10")} + everyday;
    // The three everyday reports depend on there being no report yet. The portfolio depends on a
    // visible investment account and on there being no portfolio yet. The two rules are separate,
    // so an existing report of another type holds back only the everyday ones.
    const Case cases[] = {
        {"nothing at all", -1, false, -1, everyday},
        {"a checking account", 1, false, -1, everyday},
        {"an investment account", 4, false, -1, all},
        {"a hidden investment account", 4, true, -1, everyday},
        {"a report already and an investment account", 4, false, 1, {QStringLiteral("Portfolio 12 10")}},
        {"a portfolio already and an investment account", 4, false, 12, {}},
        {"a report already and no securities", 1, false, 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (QVTReport *old : reports().orderedReports())
            reports().deleteReport(old);
        // Passing false includes hidden accounts. Without that the hidden account of one case
        // would still be there in the cases after it.
        for (QVTPrimaryAccount *old : QVTPrimaryAccount::orderedSourceAccountsLimitToActive(false, context))
            context->deleteObject(old);
        // The removals have to be settled before the next case is set up, because the outcome
        // depends on what the document holds.
        context->processPendingChanges();
        if (c.accountType >= 0) {
            QVTPrimaryAccount *held = account(QStringLiteral("Held"), c.accountType);
            held->setBoolValue(QStringLiteral("hidden"), c.hidden);
        }
        if (c.existingReportType >= 0)
            reports().insertNewReportName(QStringLiteral("Mine"), c.existingReportType, usd);
        context->processPendingChanges();
        QStringList made;
        // Only the reports made by this call are returned, so a report named Mine never appears in
        // the result.
        for (const QVTReport *r : reports().insertStarterReports())
            made.append(QStringLiteral("%1 %2 %3").arg(r->name()).arg(r->reportType()).arg(r->semanticDateOption()));
        EXPECT_EQ(made, c.expected);
        // A second run after the first adds nothing more.
        context->processPendingChanges();
        // By now the first run, or the case itself, has supplied the reports whose absence would
        // call for new ones, so each case has to come out empty.
        EXPECT_TRUE(reports().insertStarterReports().isEmpty());
    }
}

} // namespace
