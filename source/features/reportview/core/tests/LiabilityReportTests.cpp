// The debt and liability report on real documents: which accounts are
// debts, their payoff rows at three payments whatever form their rate is
// stored in, the texts of payoff times, loading through the event loop and
// the drill-down to a payment schedule.
#include "LedgerTestSupport.h"

#include "QVTLiabilityReportData.h"
#include "QVTLoanPaymentDetailReportData.h"
#include "QVTNetWorthReportData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportObjectRegion.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "base/QVTFNumberFormatter.h"
#include "loans/QVTLoanDetails.h"
#include "loans/QVTLoanFeaturePackage.h"
#include "reports/QVTReportDataSources.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

// Counts notices instead of setting a flag, so that a loader told twice by one load fails a test
// just as one never told does.
class Loader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// Gives work that posts its next step as another event up to 200 turns to finish. The number of
// turns is fixed, so a load that needs more shows up as a missing notice rather than a hang.
void runEventLoopDry()
{
    for (int turn = 0; turn < 200; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Answers the report's questions from plain fields that a test fills in. Changing a field does not
// reach rows already loaded: the test has to invalidate the report data before it loads again. The
// accounts and the currency are borrowed pointers.
class LiabilityParameters : public QVTLiabilityReportDataSource
{
public:
    QList<QVTPrimaryAccount *> sourceAccountsForLiabilityReport(QVTReportAsker) override { return accounts; }
    mirvo::Calendar calendarForLiabilityReport(QVTReportAsker) override { return mirvo::Calendar::current(); }
    QVTCurrency *currencyForLiabilityReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForLiabilityReport(QVTReportAsker) override { return end; }
    QDateTime startDateForLiabilityReport(QVTReportAsker) override { return start; }

    QList<QVTPrimaryAccount *> accounts;
    QVTCurrency *currency = nullptr;
    // The period is the year 2024, and the postings of these tests, on 1 February and 1 March
    // 2024, fall inside it.
    QDateTime start = dayAt(2024, 1, 1, 0);
    QDateTime end = dayAt(2025, 1, 1, 0);
};

class LiabilityReportTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since usd is handed to the parameters right after it.
        LedgerTest::SetUp();
        parameters.currency = usd;
        data.setDataSource(&parameters);
    }

    // Makes an account whose balance is one posting of `owed`, with the sign it has in the
    // account: "-2000" is a debt of 2000, "100" is credit.
    QVTPrimaryAccount *debt(const QString &name, qint32 type, const char *owed, const char *rate)
    {
        QVTPrimaryAccount *a = account(name, type);
        // Null leaves the rate unset, which is a different case from a rate of "0"; both are
        // tested below.
        if (rate)
            a->setInterestRate(D(rate));
        book(a, dayAt(2024, 2, 1), owed);
        return a;
    }

    // Gives the account loan details, which make it a debt whatever its balance and its own
    // interest rate. The rate may be a fraction or a percentage ("0.05" or "6"). A null minimum
    // leaves the minimum payment unset, so the report shows a hint in place of payment rows.
    QVTLoanDetails *loanTerms(QVTPrimaryAccount *a, const char *rate, const char *minimum)
    {
        auto *loans = QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*package);
        QVTLoanDetails *loan = loans->insertNewLoanDetailForAccount(a, nullptr);
        EXPECT_NE(loan, nullptr);
        loan->setInterestRate(D(rate));
        if (minimum)
            loan->setMinimumPayment(D(minimum));
        // Interval 0 counts twelve payments to a year, so payoff times come out in months.
        loan->setPaymentInterval(0);
        return loan;
    }

    // Every row as "type|title|payoff time|interest|modifier".
    QStringList loadedRows()
    {
        // A load that returns true has its data at hand and sends no notice; false means exactly
        // one notice follows through the event loop. Nothing is invalidated here, so a second call
        // without an invalidation in between reads the rows of the first.
        Loader loader;
        if (!data.reportCoordinatorLoaderLoadDataForReport(loader, QString())) {
            runEventLoopDry();
            EXPECT_EQ(loader.notices, 1);
        }
        // A text no row can equal, so that a load without a result fails the caller's comparison
        // instead of reading an empty optional.
        if (!data.loanPayoffInfos())
            return {QStringLiteral("not loaded")};
        // Interest that is absent is written "-" and interest of zero "0", which keeps headings
        // and hints apart from interest-free loans.
        QStringList rows;
        for (const QVTLiabilityReportLoanSummaryInfo &row : *data.loanPayoffInfos())
            rows.append(QStringList{QString::number(row.rowType), row.title, row.paymentTitle,
                                    row.interestPaid ? row.interestPaid->toString() : QStringLiteral("-"),
                                    QString::number(row.paymentModifierIndex)}
                            .join(QLatin1Char('|')));
        return rows;
    }

    // Formatted by the currency itself, so that the expected texts hold whatever number format is
    // in use.
    QString money(const char *amount) const { return usd->currencyFormatter().stringFromNumber(D(amount)); }

    // Declared before `data`, which is given a pointer to it: members are destroyed in reverse
    // order, so the parameters outlive the report data.
    LiabilityParameters parameters;
    QVTLiabilityReportData data;
};

// Runs the same debt through the report twice, with the rate stored as a fraction and as a
// percentage, and compares the rows as text.
TEST_F(LiabilityReportTest, ACardAtEighteenPercentGivesTheSameRowsStoredEitherWay)
{
    QStringList asFraction, asPercentage;
    for (const char *rate : {"0.18", "18"}) {
        QVTPrimaryAccount *card = debt(QStringLiteral("Card"), 2, "-2000", rate);
        // Each turn makes a new card with the same name and balance and lists it alone, so the
        // rows can differ only through the stored rate.
        parameters.accounts = {card};
        Loader invalidating;
        // Without this the second turn would get the rows of the first card back and the
        // comparison would prove nothing.
        data.reportCoordinatorLoaderInvalidateDataForReport(invalidating, QString());
        (QLatin1String(rate) == QLatin1String("18") ? asPercentage : asFraction) = loadedRows();
    }
    EXPECT_EQ(asFraction, asPercentage);
    // One heading and three payments; the size is asserted because the checks below index the
    // rows.
    ASSERT_EQ(asFraction.size(), 4);
    // The heading shows the rate that was used.
    EXPECT_TRUE(asFraction[0].startsWith(QStringLiteral("0|Card with ") + QVTReportTextFormat::percent(D("0.18"))
                                         + QStringLiteral(" interest and balance of ") + money("2000")))
        << asFraction[0].toStdString();
    // 1.5 % a month plus 1 % of 2000: 50.
    EXPECT_TRUE(asFraction[1].startsWith(QStringLiteral("1|") + money("50") + QStringLiteral("/month (est. min. payment)|")))
        << asFraction[1].toStdString();
    // A tenth more than the minimum: 50 × 1.1 = 55.
    EXPECT_TRUE(asFraction[2].startsWith(QStringLiteral("1|") + money("55") + QStringLiteral("/month|")))
        << asFraction[2].toStdString();
    // A quarter more, rounded up to a whole unit: 50 × 1.25 = 62.5, so 63.
    EXPECT_TRUE(asFraction[3].startsWith(QStringLiteral("1|") + money("63") + QStringLiteral("/month|")))
        << asFraction[3].toStdString();
    // The last field is the payment modifier: 0 for the minimum, 1 for a tenth more, 2 for a
    // quarter more.
    EXPECT_TRUE(asFraction[3].endsWith(QStringLiteral("|2")));
    // Larger payments pay off sooner and cost less interest.
    const auto interestOf = [](const QString &row) { return D(row.split(QLatin1Char('|')).at(3).toLatin1().constData()); };
    EXPECT_GT(interestOf(asFraction[1]), interestOf(asFraction[2]));
    EXPECT_GT(interestOf(asFraction[2]), interestOf(asFraction[3]));
}

// Of five accounts two are debts: one owing at a rate above zero, and one with loan details though
// it owes nothing. Owing without a rate, owing at zero and being in credit at a rate each leave an
// account out.
TEST_F(LiabilityReportTest, OnlyAccountsOwingAtARateOrWithALoanAreDebts)
{
    // Listed for its rate and negative balance, but it gets no estimated payment as the cards do:
    // its heading is followed by a single row saying that information is missing.
    QVTPrimaryAccount *overdrawn = debt(QStringLiteral("Overdrawn"), 0, "-100", "0.05");
    QVTPrimaryAccount *noRate = debt(QStringLiteral("No Rate"), 0, "-100", nullptr);
    QVTPrimaryAccount *zeroRate = debt(QStringLiteral("Zero Rate"), 2, "-100", "0");
    QVTPrimaryAccount *inCredit = debt(QStringLiteral("In Credit"), 2, "100", "0.18");
    // A balance of zero with no rate on the account itself, so the loan details added next are all
    // that brings it into the report.
    QVTPrimaryAccount *paidLoan = debt(QStringLiteral("Paid Loan"), 10, "0", nullptr);
    loanTerms(paidLoan, "6", "200");
    // Last source account first.
    parameters.accounts = {paidLoan, inCredit, zeroRate, noRate, overdrawn};
    const QStringList rows = loadedRows();
    // Two debts with two rows each: a heading and one line of text in place of the three payments.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("0|Overdrawn with ")));
    EXPECT_EQ(rows[1], QStringLiteral("1|Info missing for loan calculations||-|0"));
    // The loan's rate was stored as "6" and is shown as the fraction 0.06, as an account's own
    // rate would be.
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("0|Paid Loan with ") + QVTReportTextFormat::percent(D("0.06"))));
    // With nothing owed there is no payment to show, so the text is the one for a loan without a
    // minimum although 200 was set.
    EXPECT_EQ(rows[3], QStringLiteral("1|Min. payment should be set in loan settings||-|0"));
}

// At zero interest the payoff times can be checked by hand: 1000 / 100 is 10 months, 1000 / 110 is
// 9.09 and so 10 months with a smaller last payment, 1000 / 125 is 8 months.
TEST_F(LiabilityReportTest, ALoanPaysAtItsMinimumAndTwoLargerPayments)
{
    QVTPrimaryAccount *loanAccount = debt(QStringLiteral("Car Loan"), 10, "-1000", nullptr);
    loanTerms(loanAccount, "0", "100");
    QVTPrimaryAccount *unset = debt(QStringLiteral("Family Loan"), 10, "-500", nullptr);
    // Without a minimum a loan gets no estimated payment, unlike a card with a rate; one row asks
    // for the setting instead.
    loanTerms(unset, "0.05", nullptr);
    // The report lists the last source account first, so Car Loan leads the expected rows.
    parameters.accounts = {unset, loanAccount};
    EXPECT_EQ(loadedRows(),
              (QStringList{
                  QStringLiteral("0|Car Loan with ") + QVTReportTextFormat::percent(D("0"))
                      + QStringLiteral(" interest and balance of ") + money("1000") + QStringLiteral("||-|0"),
                  QStringLiteral("1|") + money("100") + QStringLiteral("/month (min. payment)|10 months|0|0"),
                  QStringLiteral("1|") + money("110") + QStringLiteral("/month|10 months|0|1"),
                  QStringLiteral("1|") + money("125") + QStringLiteral("/month|8 months|0|2"),
                  QStringLiteral("0|Family Loan with ") + QVTReportTextFormat::percent(D("0.05"))
                      + QStringLiteral(" interest and balance of ") + money("500") + QStringLiteral("||-|0"),
                  QStringLiteral("1|Min. payment should be set in loan settings||-|0"),
              }));
}

// The minimum of 100 is more than the whole debt, so the payment is cut to what is owed with one
// month's interest: 50 + 50 × 0.12 / 12 = 50.50. The larger payments start from that amount, not
// from 100.
TEST_F(LiabilityReportTest, ALoanOwingLessThanOnePaymentIsPaidOffAtOnceWithoutAFault)
{
    QVTPrimaryAccount *nearlyPaid = debt(QStringLiteral("Nearly Paid"), 10, "-50", nullptr);
    loanTerms(nearlyPaid, "0.12", "100");
    parameters.accounts = {nearlyPaid};
    // Created before the load, so that assertions failing while the rows or the schedule are
    // worked out are recorded for the check at the end.
    AssertionRecorder assertions;
    const QStringList rows = loadedRows();
    ASSERT_EQ(rows.size(), 4);
    // 50 and a month's interest of 0.50; the larger payments are rounded up from it.
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("1|") + money("50.5") + QStringLiteral("/month (min. payment)|1 month|0.5|0")))
        << rows[1].toStdString();
    // 50.50 is first rounded up to 51, then raised by a tenth: 56.1, so 57. Raising 50.50 directly
    // would give 55.55 and so 56.
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("1|") + money("57") + QStringLiteral("/month|1 month|0.5|1")))
        << rows[2].toStdString();
    // 51 × 1.25 = 63.75, so 64.
    EXPECT_TRUE(rows[3].startsWith(QStringLiteral("1|") + money("64") + QStringLiteral("/month|1 month|0.5|2")))
        << rows[3].toStdString();
    const auto schedule = data.loanPaymentDetailForRow(3);
    ASSERT_NE(schedule, nullptr);
    // The payment of 64 exceeds the 50.50 owed, and the schedule still has to end after its first
    // payment.
    EXPECT_EQ(schedule->loanPaymentInfos().size(), 1);
    EXPECT_EQ(assertions.failures, QStringList());
}

// The expected values follow from rounding twice: the minimum goes up to a whole unit, is
// multiplied by 1.1 or 1.25, and goes up again. Modifier 0 returns the minimum untouched, cents
// included, and a missing minimum stays missing.
TEST(LiabilityReportRules, PaymentModifiersRoundUpToWholeUnits)
{
    // 124 × 1.1 = 136.4, so 137. Without the first rounding it would be 123.45 × 1.1 = 135.795 and
    // so 136.
    EXPECT_EQ(QVTLiabilityReportData::adjustedPaymentForMinimumPayment(D("123.45"), 1), D("137"));
    // 124 × 1.25 is exactly 155, and a whole result is not raised further.
    EXPECT_EQ(QVTLiabilityReportData::adjustedPaymentForMinimumPayment(D("123.45"), 2), D("155"));
    EXPECT_EQ(QVTLiabilityReportData::adjustedPaymentForMinimumPayment(D("123.45"), 0), D("123.45"));
    EXPECT_EQ(QVTLiabilityReportData::adjustedPaymentForMinimumPayment(std::nullopt, 1), std::nullopt);
}

TEST(LiabilityReportRules, RatesAboveOneArePercentages)
{
    // Exactly 1 is kept and means 100 %, so a rate of one percent has to be stored as 0.01. 1800
    // becomes 0.18, which takes two divisions by 100: one would leave 18. No rate counts as 0.
    const std::vector<std::pair<std::optional<const char *>, const char *>> cases = {
        {"18", "0.18"}, {"0.18", "0.18"}, {"1", "1"}, {"5.5", "0.055"}, {"1800", "0.18"}, {std::nullopt, "0"}};
    for (const auto &[stored, used] : cases)
        EXPECT_EQ(QVTLiabilityReportData::normalizedInterestRate(stored ? std::optional(D(*stored)) : std::nullopt),
                  D(used))
            << (stored ? *stored : "none");
}

// The interval says how many payments make a year; whole years are split off and the rest is named
// in weeks or months.
TEST(LiabilityReportRules, PayoffTimesNameYearsThenTheRest)
{
    // Payments a year by interval: 0 has 12, 1 has 24, 2 has 26, 3 has 4, 4 has 1 and 5 has 52.
    // The rest is converted to a calendar unit: 5 payments at interval 3 are a year and one
    // quarter, so 3 months; 27 at interval 2 are a year and one fortnight, so 2 weeks. At interval
    // 1 a rest of half a month is given as 1 month.
    const std::vector<std::tuple<int, quint64, const char *>> cases = {
        {0, 30, "2 years, 6 months"}, {0, 24, "2 years"}, {0, 1, "1 month"}, {5, 5, "5 weeks"},
        {5, 53, "1 year, 1 week"},    {4, 3, "3 years"},  {3, 5, "1 year, 3 months"},
        {2, 27, "1 year, 2 weeks"},   {1, 25, "1 year, 1 month"}, {0, 0, nullptr}, {9, 40, nullptr},
    };
    for (const auto &[interval, payments, text] : cases) {
        const QString made = QVTLiabilityReportData::payoffTimeDescriptionForInterval(interval, payments);
        // No payments and an unknown interval both give a null string, not merely an empty one.
        if (text)
            EXPECT_EQ(made, QString::fromLatin1(text)) << interval << " " << payments;
        else
            EXPECT_TRUE(made.isNull()) << interval << " " << payments;
    }
}

// Follows a payoff row to its schedule, first by asking the report data directly and then by a
// click through a coordinator. Both ways share one schedule object, which is pointed at another
// account and payment each time.
TEST_F(LiabilityReportTest, APayoffRowDrillsDownToItsScheduleReusedAcrossClicks)
{
    QVTPrimaryAccount *card = debt(QStringLiteral("Card"), 2, "-1000", "12");
    QVTPrimaryAccount *other = debt(QStringLiteral("Other Card"), 2, "-500", "0.12");
    // Last account first: rows 0 to 3 belong to Card and rows 4 to 7 to Other Card, each a heading
    // and then modifiers 0, 1 and 2.
    parameters.accounts = {other, card};
    // The rows have to be loaded before a schedule is asked for, since schedules are found by row
    // number.
    ASSERT_EQ(loadedRows().size(), 8);

    EXPECT_EQ(data.loanPaymentDetailForRow(0), nullptr); // a heading
    const auto first = data.loanPaymentDetailForRow(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->account(), card);
    EXPECT_EQ(first->paymentModifierIndex(), 2u);
    // The schedule pays what the row says, at the rate as a fraction.
    const QVTLoanPaymentInfos &rows = first->loanPaymentInfos();
    ASSERT_FALSE(rows.isEmpty());
    // The rate stored as "12" is used as 0.12: 1000 × 0.12 / 12 = 10. Taken as it stands, it would
    // give 1000.
    EXPECT_EQ(rows.first().interestPayment, D("10"));
    // The estimated minimum is 10 interest plus 1 % of 1000, so 20; a quarter more is 25, of which
    // 15 goes to the principal in the first month.
    EXPECT_EQ(rows.first().interestPayment + rows.first().principlePayment,
              *data.loanPayoffInfos()->at(3).paymentAmount);
    // The row and the schedule have to agree on the number of payments as well as on the amount.
    EXPECT_EQ(quint64(rows.size()), data.loanPayoffInfos()->at(3).numberOfPayments);

    // Row 5 is Other Card at its minimum. The same object comes back with new contents, so `first`
    // now describes Other Card too, and nothing read through it earlier may be relied on.
    const auto second = data.loanPaymentDetailForRow(5);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->account(), other);
    EXPECT_EQ(second->paymentModifierIndex(), 0u);
    // 500 × 0.12 / 12 = 5.
    EXPECT_EQ(second->loanPaymentInfos().first().interestPayment, D("5"));

    // Through the coordinator: a click on a payoff row pushes the schedule.
    QVTReportCoordinator coordinator;
    // The report data is a member of the fixture, so the shared pointer gets a deleter that does
    // nothing; the default one would delete a member.
    auto shared = std::shared_ptr<QVTLiabilityReportData>(&data, [](QVTLiabilityReportData *) {});
    coordinator.setRootReportLayout(qvtShippedReportLayout(QStringLiteral("loan_payment_detail")), shared);
    QVTReportObjectRegion region(QStringLiteral("loans_table"));
    auto table = std::dynamic_pointer_cast<QVTReportTable>(coordinator.reportObjectForRegion(region));
    ASSERT_NE(table, nullptr);
    // Row 0 is a heading: its active range is empty, so hovering lights nothing.
    EXPECT_EQ(data.reportTableActiveCellRangeForProposedRange(*table, QVTReportTableCellRangeMake(0, 0, 1, 1)),
              QVTReportTableCellRangeEmpty);
    // A click on the heading pushes nothing, and the coordinator still holds the root report
    // alone.
    data.reportTableDidClickOnActiveColumn(*table, 0, 0, nullptr);
    EXPECT_EQ(coordinator.reportData().size(), 1u);
    // Column 1, row 2: Card with a tenth more than its minimum.
    data.reportTableDidClickOnActiveColumn(*table, 1, 2, nullptr);
    ASSERT_EQ(coordinator.reportData().size(), 2u);
    // The click reuses the schedule object from above, now back at Card.
    EXPECT_EQ(coordinator.dataSource(), first.get());
    EXPECT_EQ(first->account(), card);
    EXPECT_EQ(first->paymentModifierIndex(), 1u);
}

} // namespace

namespace {

// Two loaders wait for one load that is invalidated halfway. Invalidating drops the rows but not
// the waiting loaders, and it does not start the load again: that takes another request.
TEST_F(LiabilityReportTest, LoadsWithItsEmbeddedNetWorthAndTellsEachLoaderOnce)
{
    QVTPrimaryAccount *card = debt(QStringLiteral("Card"), 2, "-1000", "0.18");
    QVTPrimaryAccount *savings = debt(QStringLiteral("Savings"), 1, "500", nullptr);
    // Savings has no rate and is in credit, so it adds to the net worth but gives no payoff rows.
    parameters.accounts = {savings, card};

    Loader first, second;
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(first, QString()));
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(second, QString()));
    // The embedded net worth data exists as soon as loading has begun, and it takes its titles
    // from this report.
    ASSERT_NE(data.netWorthReportData(), nullptr);
    EXPECT_EQ(data.netWorthReportData()->barChartTitle(), data.barChartTitle());
    EXPECT_EQ(data.netWorthReportData()->tableTitle(), data.tableTitle());
    // Invalidated after one pass: the partial rows go, both loaders wait on.
    QCoreApplication::processEvents();
    data.reportCoordinatorLoaderInvalidateDataForReport(first, QString());
    EXPECT_FALSE(data.loanPayoffInfos());
    runEventLoopDry();
    // However long the event loop runs, no notice comes, because nobody has asked again since the
    // invalidation.
    EXPECT_EQ(first.notices, 0);
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(first, QString()));
    runEventLoopDry();
    // The first loader asked twice and is told once; the second asked only before the invalidation
    // and is told as well.
    EXPECT_EQ(first.notices, 1);
    EXPECT_EQ(second.notices, 1);
    ASSERT_TRUE(data.loanPayoffInfos());
    EXPECT_EQ(data.loanPayoffInfos()->size(), 4);
    // Loaded data is reported by the return value alone.
    EXPECT_TRUE(data.reportCoordinatorLoaderLoadDataForReport(first, QString()));

    QVTReportCoordinator coordinator;
    // The table is this report's own and the charts come from net worth; the net worth table is
    // not among the objects offered.
    for (const char *id : {"liability_table", "net_worth_bar_chart", "net_worth_liabilities_pie_chart",
                           "net_worth_assets_pie_chart"})
        EXPECT_NE(data.reportCoordinatorNewReportObjectForId(coordinator, QString::fromLatin1(id)), nullptr) << id;
    EXPECT_EQ(data.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("net_worth_table")), nullptr);
    // The first page has no running header; later pages name the report.
    EXPECT_FALSE(data.reportCoordinatorHeaderForPageNumber(coordinator, 1, 3));
    EXPECT_EQ(data.reportCoordinatorHeaderForPageNumber(coordinator, 2, 3)->text, QStringLiteral("Debt - Liability Report"));
}

// The liability side marks figures converted without a rate with "≈"; the
// subtitle says why, as the net worth report's does, and only then.
TEST_F(LiabilityReportTest, TheSubtitleSaysWhyFiguresRestOnAMissingRate)
{
    // Loads first, because the note about missing rates depends on the figures. A missing subtitle
    // gives a text of its own, so the comparisons fail instead of reading a null pointer.
    const auto subtitle = [this] {
        loadedRows();
        QVTReportCoordinator coordinator;
        const auto text = std::dynamic_pointer_cast<QVTReportText>(
            data.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("report_subtitle")));
        return text ? text->textStorage().string() : QStringLiteral("no subtitle");
    };
    QVTPrimaryAccount *card = debt(QStringLiteral("Card"), 2, "-1000", "0.18");
    // Starts without a posting, so there is no euro amount to convert yet.
    QVTPrimaryAccount *emptyEuroCard = account(QStringLiteral("Euro Card"), 2, eur);
    emptyEuroCard->setInterestRate(D("0.18"));
    parameters.accounts = {card, emptyEuroCard};
    const QString plain = subtitle();
    EXPECT_TRUE(plain.startsWith(QStringLiteral("Summary Between "))) << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("exchange rate"))) << "a card holding nothing converts nothing: " << plain.toStdString();

    book(emptyEuroCard, dayAt(2024, 3, 1), "-200");
    Loader invalidating;
    // The rows are already loaded; without this the new posting would not reach them.
    data.reportCoordinatorLoaderInvalidateDataForReport(invalidating, QString());
    const QString marked = subtitle();
    // Compared with the whole earlier subtitle, which shows that the note is added at the end and
    // the rest stays as it was.
    EXPECT_EQ(marked, plain + QStringLiteral(" Some amounts were converted without an exchange rate (EUR/USD)."));
}

TEST_F(LiabilityReportTest, WithoutAssetsThereIsNoAssetsPieAndNoSourceAccountStillFinishes)
{
    // A single card in debt, so the net worth has liabilities and no assets.
    parameters.accounts = {debt(QStringLiteral("Card"), 2, "-1000", "0.18")};
    EXPECT_EQ(loadedRows().size(), 4);
    QVTReportCoordinator coordinator;
    EXPECT_EQ(data.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("net_worth_assets_pie_chart")),
              nullptr);
    EXPECT_NE(data.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("net_worth_liabilities_pie_chart")),
              nullptr);

    QVTLiabilityReportData empty;
    LiabilityParameters none;
    none.currency = usd;
    empty.setDataSource(&none);
    Loader loader;
    // Even with no account to work on, the load finishes through the event loop and not within the
    // call, so a loader can expect its notice in the same way.
    EXPECT_FALSE(empty.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    runEventLoopDry();
    EXPECT_EQ(loader.notices, 1);
    // An empty list means loaded with nothing to show; a missing one would mean not loaded.
    EXPECT_TRUE(empty.loanPayoffInfos() && empty.loanPayoffInfos()->isEmpty());
}

TEST_F(LiabilityReportTest, ShipsItsLayoutWithEveryRegionItAnswers)
{
    const auto layout = qvtShippedReportLayout(QStringLiteral("debit_liability_layout"));
    ASSERT_NE(layout, nullptr);
    QStringList leaves;
    // Regions still to be looked at. Those inside a group are appended while the loop runs, so the
    // whole tree is walked without recursion.
    std::vector<const QVTReportObjectRegion *> open;
    for (const auto &region : layout->regions())
        open.push_back(region.get());
    // Goes by index because push_back may move the vector's storage, which would invalidate the
    // iterators of a range-based loop.
    for (std::size_t i = 0; i < open.size(); ++i) {
        // Group regions only hold others; the object ids to compare are those of the leaves.
        if (!open[i]->isGroupRegion())
            leaves.append(open[i]->reportObjectId());
        for (const auto &sub : open[i]->subregions())
            open.push_back(sub.get());
    }
    // Sorted, so that the check covers which regions there are and not how the layout nests them.
    leaves.sort();
    EXPECT_EQ(leaves, (QStringList{QStringLiteral("liability_table"), QStringLiteral("loans_table"),
                                   QStringLiteral("net_worth_assets_pie_chart"), QStringLiteral("net_worth_bar_chart"),
                                   QStringLiteral("net_worth_liabilities_pie_chart"), QStringLiteral("report_subtitle"),
                                   QStringLiteral("report_title")}));
}

} // namespace
