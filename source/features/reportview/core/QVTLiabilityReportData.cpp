/*
 * Works out how long each debt among the source accounts takes to pay off, and at what interest,
 * when paid at its minimum payment and at two raised ones. A pass over the accounts appends a
 * heading row and its payoff rows to m_loanPayoffInfos, which the loans table then reads. An
 * embedded net worth data object supplies the liability table and the charts, with this object as
 * its data source and its loader. The two loads end independently, so both report to
 * checkForCompleteDataAndNotify, and waiting loaders hear once neither is outstanding. A click on
 * a payoff row opens its payment schedule, for which this object works the payment out again from
 * the row's modifier index.
 */
#include "QVTLiabilityReportData.h"

#include "QVTLoanPaymentDetailReportData.h"
#include "QVTNetWorthReportData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportFormat.h"
#include "QVTReportTextFormat.h"

#include "loans/QVTLoanDetails.h"
#include "loans/QVTLoanInfo.h"
#include "loans/QVTPrimaryAccountLoanInfo.h"
#include "loans/QVTRevolvingCreditInfo.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTPrimaryAccount.h"
#include "reports/QVTReportUtilities.h"

#include <QDebug>

using mirvo::Decimal;

namespace LoansTable {
// The values are the table's column indexes, so a new column goes before LoansColumnCount, which
// numberOfColumnsInReportTable returns, and needs a case in the switches below.
enum Column : quint64 { PaymentColumn, PayoffTimeColumn, InterestPaidColumn, LoansColumnCount };
} // namespace LoansTable
using namespace LoansTable;

namespace {

QString reportTitle()
{
    return qvtLocalizedString(QStringLiteral("Debt - Liability Report"));
}

} // namespace

QVTLiabilityReportData::QVTLiabilityReportData()
    : m_run(*this, QVTReportPassRun::Steps{
                       .accounts =
                           [this] {
                               // Emplacing drops the rows of an earlier pass. An engaged but empty
                               // list means that no debts were found, while nullopt means that
                               // nothing has been loaded.
                               m_loanPayoffInfos.emplace();
                               const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
                               return std::vector<QVTAccount *>(accounts.begin(), accounts.end());
                           },
                       .processAccount =
                           [this](QVTAccount *account) {
                               // The cast holds because the accounts step above fills the vector
                               // from QVTPrimaryAccount pointers alone.
                               processAccountSnapShot(static_cast<QVTPrimaryAccount *>(account));
                           },
                       .endOfRun = {},
                       .hasResults = [this] { return m_loanPayoffInfos.has_value(); },
                       // The embedded net worth load may still be running.
                       .runDidEnd = [this] { checkForCompleteDataAndNotify(); },
                   })
{
}

QVTLiabilityReportData::~QVTLiabilityReportData() = default;

// This and the four getters below ask the data source afresh at each call and keep no copy.
// Without a data source they fall back to an empty list, the current calendar, no currency or an
// invalid date.
QList<QVTPrimaryAccount *> QVTLiabilityReportData::sourceAccounts() const
{
    return m_dataSource ? m_dataSource->sourceAccountsForLiabilityReport(this) : QList<QVTPrimaryAccount *>();
}

mirvo::Calendar QVTLiabilityReportData::calendar() const
{
    return m_dataSource ? m_dataSource->calendarForLiabilityReport(this) : mirvo::Calendar::current();
}

QVTCurrency *QVTLiabilityReportData::currency() const
{
    return m_dataSource ? m_dataSource->currencyForLiabilityReport(this) : nullptr;
}

QDateTime QVTLiabilityReportData::reportEndDate() const
{
    return m_dataSource ? m_dataSource->endDateForLiabilityReport(this) : QDateTime();
}

QDateTime QVTLiabilityReportData::reportStartDate() const
{
    return m_dataSource ? m_dataSource->startDateForLiabilityReport(this) : QDateTime();
}

// The period is named by its length, a count and a calendar unit derived from the start and end
// dates, and not by the dates themselves.
QString QVTLiabilityReportData::barChartTitle() const
{
    const QVTReportIntervalDivision span = QVTReportUtilities::startDate(reportStartDate(), reportEndDate(), calendar());
    return qvtReportFormat(
        qvtLocalizedString(QStringLiteral("Liabilities for %d %@")),
        {QString::number(span.count),
         QVTReportUtilities::calendarUnitNameForIntervalType(span.type, true, qint64(span.count))});
}

QString QVTLiabilityReportData::tableTitle() const
{
    // The end date goes through displayDateForEndDate first, as in the report's subtitle, so that
    // both name the same day.
    return qvtReportFormat(
        qvtLocalizedString(QStringLiteral("Liabilities as of %@")),
        {QVTReportTextFormat::shortDate(QVTReportUtilities::displayDateForEndDate(reportEndDate(), calendar()))});
}

// Brings a rate entered as a percentage or as a fraction to a fraction: 18 becomes 0.18 after one
// division, while 0.05 stays as it is. A value of exactly 1 is not divided and so means 100%. A
// missing or NaN rate counts as zero.
Decimal QVTLiabilityReportData::normalizedInterestRate(const std::optional<Decimal> &rate)
{
    Decimal fraction = rate && !rate->isNaN() ? *rate : Decimal();
    while (fraction > Decimal(1))
        fraction = fraction / Decimal(100);
    return fraction;
}

// Index 1 raises the payment by a tenth and index 2 by a quarter; any other index returns it
// unchanged and unrounded. No payment in means no payment out, which leaves the choice to the
// calculator.
std::optional<Decimal> QVTLiabilityReportData::adjustedPaymentForMinimumPayment(const std::optional<Decimal> &payment,
                                                                                quint64 modifierIndex)
{
    if (!payment)
        return std::nullopt;
    Decimal factor;
    if (modifierIndex == 1)
        factor = Decimal::fromString(u"1.1");
    else if (modifierIndex == 2)
        factor = Decimal::fromString(u"1.25");
    else
        return payment;
    mirvo::DecimalStatus status = mirvo::DecimalStatus::Ok;
    // Rounding up before and after the multiplication keeps raised payments in whole units. A
    // payment of 104.30 becomes 105, then 115.5 and so 116 for index 1, or 131.25 and so 132 for
    // index 2.
    const Decimal whole = payment->rounded(0, mirvo::RoundingMode::Up, &status);
    const Decimal adjusted = (whole * factor).rounded(0, mirvo::RoundingMode::Up, &status);
    // A failed calculation yields a payment of zero and not nullopt, so callers treat it as a
    // given payment.
    if (adjusted.isNaN()) {
        qWarning("error.");
        return Decimal();
    }
    return adjusted;
}

// Splits a number of payments into whole years and a rest in months or weeks, depending on the
// interval. No payments, or an unknown interval type, give an empty string.
QString QVTLiabilityReportData::payoffTimeDescriptionForInterval(int paymentIntervalType, quint64 numberOfPayments)
{
    quint64 years = 0;
    quint64 remainder = 0;
    QVTFCalendarIntervalType remainderUnit = QVTFCalendarIntervalMonth;
    const quint64 n = numberOfPayments;
    switch (paymentIntervalType) {
    case 0: // month
        years = n / 12;
        remainder = n % 12;
        break;
    case 1: // twice a month: two payments a month, a half month shown as a whole one
        years = n / 24;
        // Adding one before halving rounds an odd payment up: 27 payments are 1 year and 3
        // payments over, shown as 2 months.
        remainder = (n % 24 + 1) / 2;
        break;
    case 2: // every two weeks
        years = n / 26;
        // Each payment stands for two weeks, so 30 payments are 1 year and 4 payments over, shown
        // as 8 weeks.
        remainder = (n % 26) * 2;
        remainderUnit = QVTFCalendarIntervalWeek;
        break;
    case 3: // quarter
        years = n / 4;
        // Each payment stands for three months, so 7 payments are 1 year and 9 months.
        remainder = (n % 4) * 3;
        break;
    case 4: // year
        years = n;
        break;
    case 5: // week
        years = n / 52;
        remainder = n % 52;
        remainderUnit = QVTFCalendarIntervalWeek;
        break;
    default:
        break;
    }
    const auto part = [](quint64 count, QVTFCalendarIntervalType unit) {
        return QStringList{QString::number(count),
                           QVTReportUtilities::calendarUnitNameForIntervalType(unit, false, qint64(count))};
    };
    // The two lists joined fill the four placeholders in order, as in 1, year, 8, weeks. A part
    // that is zero is left out by the cases below.
    if (years && remainder)
        return qvtReportFormat(QStringLiteral("%d %@, %d %@"),
                                              part(years, QVTFCalendarIntervalYear) + part(remainder, remainderUnit));
    if (years)
        return qvtReportFormat(QStringLiteral("%d %@"), part(years, QVTFCalendarIntervalYear));
    if (remainder)
        return qvtReportFormat(QStringLiteral("%d %@"), part(remainder, remainderUnit));
    return QString();
}

// The rate in the loan details takes precedence over the account's own. The table and the payment
// schedule both get their rate by this rule, so their figures agree.
Decimal QVTLiabilityReportData::interestRateOfAccount(const QVTPrimaryAccount *account)
{
    if (!account)
        return Decimal();
    if (const QVTLoanDetails *loan = QVTLoanDetails::loanForAccount(account))
        return normalizedInterestRate(loan->interestRate());
    return normalizedInterestRate(account->interestRate());
}

// Lets the calculator build a schedule without a given payment and takes the first row's interest
// and principal together: 20 of interest and 80 of principal make a minimum of 100. The result is
// in the currency of the debt passed in.
std::optional<Decimal> QVTLiabilityReportData::minimumPayment(const QVTLoanInfoProtocol &loan, const Decimal &debt,
                                                              const Decimal &rate)
{
    // A fixed-rate loan without a regular payment or compounding has no
    // schedule to start from.
    if (const auto *fixed = dynamic_cast<const QVTLoanInfo *>(&loan)) {
        if (!fixed->minPaymentAmount() || !fixed->compoundingPeriodsPerYear())
            return std::nullopt;
    }
    mirvo::Error error;
    const QVTLoanPaymentInfos rows = loan.paymentInfosForBalance(debt, std::nullopt, rate, &error);
    // The error is not read here: an empty schedule is what tells the caller that there is no
    // minimum.
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().interestPayment + rows.first().principlePayment;
}

std::optional<Decimal> QVTLiabilityReportData::paymentForCalculator(const QVTLoanInfoProtocol &loan,
                                                                    const std::optional<Decimal> &payment)
{
    // A fixed-rate loan takes no payment below its regular one. A payment
    // below it comes from a debt smaller than one regular payment, which
    // either payment pays off at once: the schedule is the same.
    const auto *fixed = dynamic_cast<const QVTLoanInfo *>(&loan);
    // With a regular payment of 500, a payment of 300 goes to the calculator as 500. A missing
    // payment stays missing, so the calculator applies its own rule.
    if (payment && fixed && fixed->minPaymentAmount() && *payment < *fixed->minPaymentAmount())
        return fixed->minPaymentAmount();
    return payment;
}

// Runs once for each account of a pass and needs m_loanPayoffInfos engaged, which the accounts
// step sees to. An account with loan details is listed whatever its balance; any other account
// needs a negative balance and an interest rate other than zero.
void QVTLiabilityReportData::processAccountSnapShot(QVTPrimaryAccount *account)
{
    const Decimal balance = account->balanceByDate(reportEndDate());
    if (QVTLoanDetails::loanForAccount(account)) {
        m_loanPayoffInfos->append(liabilityReportSummaryInfosForLoanAccount(account, balance));
        return;
    }
    if (balance.isNegative() && account->interestRate()) {
        if (!normalizedInterestRate(account->interestRate()).isZero())
            m_loanPayoffInfos->append(liabilityReportSummaryInfosForAccount(account, balance));
    }
}

// Returns the heading and three payoff rows, or the heading and one hint when no minimum can be
// found. The heading shows the debt in the account's currency, while the payoff rows are converted
// to the report's.
QList<QVTLiabilityReportLoanSummaryInfo>
QVTLiabilityReportData::liabilityReportSummaryInfosForLoanAccount(QVTPrimaryAccount *account, const Decimal &balance)
{
    const QVTLoanDetails *loan = QVTLoanDetails::loanForAccount(account);
    const Decimal rate = normalizedInterestRate(loan->interestRate());
    // Debts are negative balances, and the calculator is given the amount owed as a positive
    // number.
    const Decimal debt = -balance;

    QVTLiabilityReportLoanSummaryInfo heading;
    heading.rowType = QVTLiabilityReportLoanSummaryInfo::HeadingRow;
    heading.account = account;
    heading.title = qvtReportFormat(
        qvtLocalizedString(QStringLiteral("%@ with %@ interest and balance of %@")),
        {account->name(), QVTReportTextFormat::percent(rate), QVTReportTextFormat::amount(debt, account->currency())});

    const auto calculator = qvtLoanInfoForLoanDetails(*loan, account->currency());
    const std::optional<Decimal> minimum = minimumPayment(*calculator, debt, rate);
    // The raised payments are multiples of the minimum, so without one there is nothing to
    // compare. The hint row has no payoff time or interest, and those cells stay blank.
    if (!minimum) {
        QVTLiabilityReportLoanSummaryInfo missing;
        missing.rowType = QVTLiabilityReportLoanSummaryInfo::PayoffRow;
        missing.title = qvtLocalizedString(QStringLiteral("Min. payment should be set in loan settings"));
        return {heading, missing};
    }
    // The interval affects just the wording, the name after the amount and the units of the payoff
    // time. It is not passed to the calculator.
    const int interval = loan->paymentInterval();
    QVTLiabilityReportLoanSummaryInfo atMinimum = loanSummaryInfoForLoan(*calculator, account, debt, minimum, interval, 0);
    atMinimum.title = qvtReportFormat(
        QStringLiteral("%@ %@"), {atMinimum.title, qvtLocalizedString(QStringLiteral("(min. payment)"))});
    QList<QVTLiabilityReportLoanSummaryInfo> rows{heading, atMinimum};
    // The index is kept in each row, so that a click can find the same payment again.
    for (quint64 index : {1u, 2u})
        rows.append(loanSummaryInfoForLoan(*calculator, account, debt, adjustedPaymentForMinimumPayment(minimum, index),
                                           interval, index));
    return rows;
}

// The counterpart for accounts without loan details. Its heading is in the report currency, and
// interval type 0 makes its payoff rows monthly.
QList<QVTLiabilityReportLoanSummaryInfo>
QVTLiabilityReportData::liabilityReportSummaryInfosForAccount(QVTPrimaryAccount *account, const Decimal &balance)
{
    const Decimal rateToReport = QVTReportTextFormat::exchangeRate(account, currency());
    // The converted balance serves the heading alone. The calculation runs on the debt in the
    // account's currency, and loanSummaryInfoForLoan converts the results, so passing it a
    // converted debt would apply the rate twice.
    const Decimal converted = QVTReportTextFormat::roundedAmount(balance * rateToReport);
    const Decimal rate = normalizedInterestRate(account->interestRate());
    const Decimal debt = -balance;

    QVTLiabilityReportLoanSummaryInfo heading;
    heading.rowType = QVTLiabilityReportLoanSummaryInfo::HeadingRow;
    heading.account = account;
    heading.title = qvtReportFormat(
        qvtLocalizedString(QStringLiteral("%@ with %@ interest and balance of %@")),
        {account->name(), QVTReportTextFormat::percent(rate), QVTReportTextFormat::amount(-converted, currency())});

    const auto calculator = qvtLoanInfo(account);
    if (!calculator) {
        QVTLiabilityReportLoanSummaryInfo missing;
        missing.rowType = QVTLiabilityReportLoanSummaryInfo::PayoffRow;
        missing.account = account;
        missing.title = qvtLocalizedString(QStringLiteral("Info missing for loan calculations"));
        return {heading, missing};
    }
    // The minimum may be missing here without ending the calculation. The raised payments are then
    // missing too, and all three rows follow the calculator's own rule.
    const std::optional<Decimal> minimum = minimumPayment(*calculator, debt, rate);
    QVTLiabilityReportLoanSummaryInfo estimated = loanSummaryInfoForLoan(*calculator, account, debt, minimum, 0, 0);
    estimated.title = qvtReportFormat(
        QStringLiteral("%@ %@"), {estimated.title, qvtLocalizedString(QStringLiteral("(est. min. payment)"))});
    QList<QVTLiabilityReportLoanSummaryInfo> rows{heading, estimated};
    for (quint64 index : {1u, 2u})
        rows.append(loanSummaryInfoForLoan(*calculator, account, debt, adjustedPaymentForMinimumPayment(minimum, index),
                                           0, index));
    return rows;
}

// Runs one payoff schedule in the account's currency and converts the payment and the total
// interest to the report currency. An empty schedule gives no interest and a blank payoff time.
QVTLiabilityReportLoanSummaryInfo QVTLiabilityReportData::loanSummaryInfoForLoan(const QVTLoanInfoProtocol &loan,
                                                                               QVTPrimaryAccount *account,
                                                                               const Decimal &debt,
                                                                               const std::optional<Decimal> &payment,
                                                                               int intervalType, quint64 modifierIndex)
{
    const Decimal rateToReport = QVTReportTextFormat::exchangeRate(account, currency());
    mirvo::Error error;
    // The calculator may get a payment raised to the loan's regular one, while the row's title
    // keeps the payment that was asked for.
    const QVTLoanPaymentInfos schedule =
        loan.paymentInfosForBalance(debt, paymentForCalculator(loan, payment), interestRateOfAccount(account), &error);

    QVTLiabilityReportLoanSummaryInfo row;
    row.rowType = QVTLiabilityReportLoanSummaryInfo::PayoffRow;
    row.account = account;
    row.paymentModifierIndex = modifierIndex;
    // Without a payment the calculator paid by its own rule: its first one.
    std::optional<Decimal> paid = payment;
    if (!paid && !schedule.isEmpty())
        paid = schedule.first().interestPayment + schedule.first().principlePayment;
    row.paymentAmount = QVTReportTextFormat::roundedAmount(paid.value_or(Decimal()) * rateToReport);
    row.title = qvtReportFormat(
        QStringLiteral("%@/%@"), {QVTReportTextFormat::amount(*row.paymentAmount, currency()),
                                  QVTRevolvingCreditInfo::displayNameForPaymentIntervalType(intervalType)});
    // Interest is summed unrounded, then converted and rounded once, so that rounding differences
    // don't add up over a long schedule.
    Decimal interest;
    for (const QVTLoanPaymentInfo &info : schedule)
        interest += info.interestPayment;
    row.interestPaid = QVTReportTextFormat::roundedAmount(interest * rateToReport);
    // Each schedule row is one payment, so 27 rows at a monthly interval read as 2 years and 3
    // months.
    row.numberOfPayments = quint64(schedule.size());
    row.paymentTitle = payoffTimeDescriptionForInterval(intervalType, row.numberOfPayments);
    return row;
}

// Creates the embedded data on first use, because report objects can be asked for before a load.
// Later calls keep the same object, which the tables and charts already handed out refer to.
void QVTLiabilityReportData::ensureNetWorthReportData()
{
    if (m_netWorthReportData)
        return;
    m_netWorthReportData = std::make_shared<QVTNetWorthReportData>();
    m_netWorthReportData->setDataSource(this);
}

// Returns true when both halves are ready. Otherwise the loader is put on the waiting list and
// told later through checkForCompleteDataAndNotify.
bool QVTLiabilityReportData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                      const QString &reportId)
{
    ensureNetWorthReportData();
    // The titles depend on the report dates, so they are set again at every load, before the
    // embedded data starts its own.
    m_netWorthReportData->setBarChartTitle(barChartTitle());
    m_netWorthReportData->setTableTitle(tableTitle());
    // The embedded data answers ready at once, or tells this object later.
    if (!m_netWorthLoadOutstanding)
        m_netWorthLoadOutstanding = !m_netWorthReportData->reportCoordinatorLoaderLoadDataForReport(*this, reportId);
    if (m_loanPayoffInfos && !m_run.isRunning() && !m_netWorthLoadOutstanding)
        return true;
    m_run.addWaitingLoader(loader);
    // When the payoff rows are done and just the net worth load is outstanding, no new pass is
    // scheduled; the net worth notice ends the wait.
    if (!m_loanPayoffInfos || m_run.isRunning())
        m_run.schedulePass();
    return false;
}

void QVTLiabilityReportData::doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource)
{
    // Only the embedded net worth data loads on this object's behalf.
    if (&dataSource != m_netWorthReportData.get())
        return;
    // The flag has to be cleared before the check, which returns early while it is set.
    m_netWorthLoadOutstanding = false;
    checkForCompleteDataAndNotify();
}

// Called at the end of the account pass and at the end of the net worth load. Whichever comes
// first returns here without effect, and the second one notifies the loaders. After an
// invalidation the missing rows hold back a late notice.
void QVTLiabilityReportData::checkForCompleteDataAndNotify()
{
    if (m_run.isRunning() || !m_loanPayoffInfos || m_netWorthLoadOutstanding)
        return;
    m_run.notifyWaitingLoaders();
}

void QVTLiabilityReportData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                            const QString &reportId)
{
    // The run is invalidated before its rows are dropped, since processAccountSnapShot appends to
    // them without checking that they exist.
    m_run.invalidate();
    m_loanPayoffInfos.reset();
    if (m_loanPaymentDetailSubReportData)
        m_loanPaymentDetailSubReportData->reportCoordinatorLoaderInvalidateDataForReport(loader, reportId);
    // The embedded data gets this object as its loader, as it did at the load, while the payment
    // detail above gets the loader that was passed in.
    if (m_netWorthReportData)
        m_netWorthReportData->reportCoordinatorLoaderInvalidateDataForReport(*this, reportId);
    // The net worth data's notice is asked for again at the next load.
    m_netWorthLoadOutstanding = false;
}

// Builds the report object for a layout id, and returns null for an id it doesn't know. Tables are
// created here with either this object or the embedded data behind them; charts are left to the
// embedded data.
std::shared_ptr<QVTReportObject> QVTLiabilityReportData::reportCoordinatorNewReportObjectForId(
    QVTReportCoordinator &coordinator, const QString &objectId)
{
    const auto &style = coordinator.reportStyle();
    if (objectId == QLatin1String("report_title"))
        return QVTReportTextFormat::newText(objectId, style->reportMainTitleAttribedStringFromString(QVTReportTextFormat::reportTitle(
                           m_dataSource, this, qvtLocalizedString(QStringLiteral("%@ - Debt - Liability Report")),
                           reportTitle())));
    if (objectId == QLatin1String("report_subtitle")) {
        const QString text = qvtReportFormat(
            qvtLocalizedString(QStringLiteral("Summary Between %@ and %@")),
            {QVTReportTextFormat::shortDate(reportStartDate()),
             QVTReportTextFormat::shortDate(QVTReportUtilities::displayDateForEndDate(reportEndDate(), calendar()))});
        // The liability side's figures marked "≈" are explained where the
        // net worth report explains its own.
        ensureNetWorthReportData();
        return QVTReportTextFormat::newText(
            objectId, style->reportSubtitleAttribedStringFromString(
                          QVTReportTextFormat::withMissingRatesNote(text, m_netWorthReportData->missingRates())));
    }
    if (objectId == QLatin1String("loans_table")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(this);
        return table;
    }
    // The liability side of a net worth report, answered by the embedded data.
    if (objectId == QLatin1String("liability_table")) {
        ensureNetWorthReportData();
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(m_netWorthReportData.get());
        return table;
    }
    if (objectId == QLatin1String("net_worth_bar_chart")
        || objectId == QLatin1String(QVTNetWorthReportData::kLiabilitiesPieId)) {
        ensureNetWorthReportData();
        return m_netWorthReportData->reportCoordinatorNewReportObjectForId(coordinator, objectId);
    }
    if (objectId == QLatin1String(QVTNetWorthReportData::kAssetsPieId)) {
        ensureNetWorthReportData();
        // Without any assets the pie is left out altogether. The summary is read from the embedded
        // data, so the answer depends on what that has loaded.
        if (m_netWorthReportData->assetsByAccountTypeSummaryInfos().isEmpty())
            return nullptr;
        return m_netWorthReportData->reportCoordinatorNewReportObjectForId(coordinator, objectId);
    }
    return nullptr;
}

std::optional<QVTAttributedString> QVTLiabilityReportData::reportCoordinatorHeaderForPageNumber(
    QVTReportCoordinator &coordinator, qsizetype pageNumber, qsizetype)
{
    // Pages count from 1, and the first one has no running header.
    if (pageNumber <= 1)
        return std::nullopt;
    return coordinator.reportStyle()->reportPageHeaderAttribedStringFromString(reportTitle());
}

// The schedule is shown in the report currency, although the balance and payment supplied below
// are in the account's own.
QVTCurrency *QVTLiabilityReportData::currencyForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &)
{
    return currency();
}

// Looks the account up among the current source accounts, so an id that is no longer among them
// gives null.
QVTPrimaryAccount *QVTLiabilityReportData::accountForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &,
                                                                            const QString &uniqueID)
{
    for (QVTPrimaryAccount *account : sourceAccounts())
        if (account && account->uniqueID() == uniqueID)
            return account;
    return nullptr;
}

Decimal QVTLiabilityReportData::interestRateForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report)
{
    return interestRateOfAccount(report.account());
}

Decimal QVTLiabilityReportData::balanceForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report)
{
    QVTPrimaryAccount *account = report.account();
    // The account is compared by pointer with the current source accounts before its balance is
    // asked for, and one that isn't among them counts as having no debt.
    if (!account || !sourceAccounts().contains(account))
        return Decimal();
    return -account->balanceByDate(reportEndDate());
}

// Works the payment out again from the minimum and the modifier index. The amount stored in the
// clicked row can't serve, as it is already converted to the report currency and rounded.
std::optional<Decimal> QVTLiabilityReportData::paymentForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report)
{
    QVTPrimaryAccount *account = report.account();
    const auto calculator = qvtLoanInfo(account);
    if (!calculator)
        return std::nullopt;
    const std::optional<Decimal> minimum =
        minimumPayment(*calculator, balanceForLoanPaymentDetailReport(report), interestRateOfAccount(account));
    // A report that isn't the sub report opened from this table has no modifier index and gets
    // index 0, the plain minimum.
    const auto *detail = dynamic_cast<QVTLoanPaymentDetailSubReportData *>(&report);
    return paymentForCalculator(*calculator,
                                adjustedPaymentForMinimumPayment(minimum, detail ? detail->paymentModifierIndex() : 0));
}

QString QVTLiabilityReportData::titleForReportTable(QVTReportTable &)
{
    return qvtLocalizedString(QStringLiteral("Loan Payoff Info"));
}

quint64 QVTLiabilityReportData::numberOfRowsInReportTable(QVTReportTable &)
{
    return m_loanPayoffInfos ? quint64(m_loanPayoffInfos->size()) : 0;
}

quint64 QVTLiabilityReportData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return LoansColumnCount;
}

double QVTLiabilityReportData::reportTableWidthOfColumn(QVTReportTable &, quint64 column, double)
{
    switch (column) {
    case PaymentColumn:
        return 1.0;
    case PayoffTimeColumn:
        return 100.0;
    default:
        return 0.65;
    }
}

QString QVTLiabilityReportData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    // Before a load, after an invalidation or past the last row, the cell is blank.
    if (!m_loanPayoffInfos || row >= quint64(m_loanPayoffInfos->size()))
        return QString();
    const QVTLiabilityReportLoanSummaryInfo &info = m_loanPayoffInfos->at(qsizetype(row));
    switch (column) {
    case PaymentColumn:
        return info.title;
    case PayoffTimeColumn:
        return info.paymentTitle;
    case InterestPaidColumn:
        // Heading and hint rows carry no interest figure, so their cell is empty and doesn't show
        // a zero.
        return info.interestPaid ? QVTReportTextFormat::amount(*info.interestPaid, currency()) : QString();
    default:
        return QString();
    }
}

QString QVTLiabilityReportData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    switch (column) {
    case PaymentColumn:
        return qvtLocalizedString(QStringLiteral("Payment"));
    case PayoffTimeColumn:
        return qvtLocalizedString(QStringLiteral("Payoff Time"));
    case InterestPaidColumn:
        return qvtLocalizedString(QStringLiteral("Interest Paid"));
    default:
        return QString();
    }
}

QColor QVTLiabilityReportData::reportTableCellBackgroundColorForColumn(QVTReportTable &, quint64, quint64)
{
    return QColor(Qt::white);
}

QVTTextAlignment QVTLiabilityReportData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64)
{
    switch (column) {
    case PaymentColumn:
        return QVTTextAlignment::Left;
    case PayoffTimeColumn:
        return QVTTextAlignment::Center;
    default:
        return QVTTextAlignment::Right;
    }
}

quint64 QVTLiabilityReportData::reportTableColumnExtentOfColumn(QVTReportTable &, quint64 column, quint64 row)
{
    // A debt's heading runs across the row; the table cuts it at the last column.
    const bool heading = m_loanPayoffInfos && row < quint64(m_loanPayoffInfos->size())
        && m_loanPayoffInfos->at(qsizetype(row)).rowType == QVTLiabilityReportLoanSummaryInfo::HeadingRow;
    return heading && column == PaymentColumn ? 4 : 1;
}

// Payoff rows are set in under their debt's heading, in the first column only.
double QVTLiabilityReportData::reportTableIndentationForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const bool payoff = m_loanPayoffInfos && row < quint64(m_loanPayoffInfos->size())
        && m_loanPayoffInfos->at(qsizetype(row)).rowType == QVTLiabilityReportLoanSummaryInfo::PayoffRow;
    return payoff && column == PaymentColumn ? 15.0 : 0.0;
}

// Headings can't be clicked, since no single payment schedule belongs to them. The row check comes
// first because the table may ask while no rows are loaded.
QVTReportTableCellRange QVTLiabilityReportData::reportTableActiveCellRangeForProposedRange(
    QVTReportTable &, const QVTReportTableCellRange &proposed)
{
    const quint64 row = proposed.cellLocation.row;
    if (!m_loanPayoffInfos || row >= quint64(m_loanPayoffInfos->size())
        || m_loanPayoffInfos->at(qsizetype(row)).rowType == QVTLiabilityReportLoanSummaryInfo::HeadingRow)
        return QVTReportTableCellRangeEmpty;
    return proposed;
}

// One sub report object serves all rows and is pointed at another payment at each call, so a
// reference handed out earlier changes with it. Headings and rows out of range give null and leave
// it untouched.
std::shared_ptr<QVTLoanPaymentDetailSubReportData> QVTLiabilityReportData::loanPaymentDetailForRow(quint64 row)
{
    if (!m_loanPayoffInfos || row >= quint64(m_loanPayoffInfos->size()))
        return nullptr;
    const QVTLiabilityReportLoanSummaryInfo &info = m_loanPayoffInfos->at(qsizetype(row));
    if (info.rowType == QVTLiabilityReportLoanSummaryInfo::HeadingRow)
        return nullptr;
    if (!m_loanPaymentDetailSubReportData) {
        m_loanPaymentDetailSubReportData = std::make_shared<QVTLoanPaymentDetailSubReportData>();
        m_loanPaymentDetailSubReportData->setDataSource(this);
    }
    m_loanPaymentDetailSubReportData->setPaymentModifierIndex(info.paymentModifierIndex);
    m_loanPaymentDetailSubReportData->setAccount(info.account);
    // The cache is flushed after the index and account are set; otherwise the schedule of the row
    // clicked before could still be shown.
    m_loanPaymentDetailSubReportData->flushCache();
    return m_loanPaymentDetailSubReportData;
}

// The column is ignored, so each cell of a payoff row opens the same schedule. The coordinator is
// checked first, so that the shared sub report isn't changed when there is nowhere to show it.
void QVTLiabilityReportData::reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64, quint64 row, QObject *)
{
    QVTReportCoordinator *coordinator = table.reportCoordinator();
    if (!coordinator)
        return;
    const auto schedule = loanPaymentDetailForRow(row);
    if (!schedule)
        return;
    mirvo::Error error;
    auto layout = qvtShippedReportLayout(QStringLiteral("loan_payment_detail"), &error);
    // A layout that can't be read is logged and nothing is pushed, which leaves the user on the
    // current report.
    if (!layout) {
        qWarning() << "The loan payment layout could not be read:" << error.localizedDescription();
        return;
    }
    coordinator->pushReportLayout(std::move(layout), schedule);
}
