/*
 * Works out day-by-day balances for the source accounts over the report range and shows them as a
 * line chart and a summary table. The loader's request passes to m_run, which drives the steps
 * given in the constructor: listing the accounts, processing each one, then finishing the load.
 * Processing an account adds one chart line and one table row, so both lists keep the same order,
 * and the first account also lays down the day axis that the lines share. Amounts are converted to
 * the report currency while loading, so the chart and table callbacks just read stored figures. A
 * click pushes a transaction list, which comes back here for its line items by account id and date
 * span.
 */
#include "QVTForecastReportData.h"

#include "QVTForecastReportLineItemTableData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportFormat.h"
#include "QVTReportLayout.h"
#include "QVTReportLineChart.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFNumberFormatter.h"
#include "calendar/Calendar.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "reports/QVTReportDataSources.h"
#include "reports/QVTReportUtilities.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

using mirvo::Decimal;

namespace ForecastSummary {
// The order is the order on screen. ColumnCount must stay last, since it serves both as the number
// of columns and as the width of a clickable row.
enum Column : quint64 { AccountColumn, StartColumn, LowColumn, HighColumn, EndColumn, ColumnCount };
} // namespace ForecastSummary
using namespace ForecastSummary;

namespace {

// Steps by calendar days rather than by 24 hours, so a day boundary stays at the same clock time
// when daylight saving changes. A negative count steps back.
QDateTime forecastNextDay(const mirvo::Calendar &calendar, const QDateTime &date, qint64 days = 1)
{
    mirvo::DateComponents components;
    components.day = days;
    return calendar.dateByAddingComponents(components, date);
}

Decimal forecastConverted(const Decimal &amount, const Decimal &rate)
{
    // At a rate of 1 the amount comes back untouched, without passing through the multiplication
    // and its decimal behavior.
    return rate == Decimal(1) ? amount : amount.multiply(rate, QVTCurrency::decimalBehavior());
}

} // namespace

QVTForecastReportData::QVTForecastReportData()
    : m_run(*this, QVTReportPassRun::Steps{
                       .accounts =
                           [this] {
                               // The run takes the last entry first; the lines
                               // follow the order of the source accounts.
                               const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
                               // For accounts A, B, C this returns C, B, A, and the run then
                               // processes A, B, C.
                               return std::vector<QVTAccount *>(accounts.rbegin(), accounts.rend());
                           },
                       .processAccount =
                           [this](QVTAccount *account) {
                               // The cast holds because the accounts step above fills the list
                               // from QVTPrimaryAccount pointers only.
                               processAccountSnapShot(static_cast<QVTPrimaryAccount *>(account));
                           },
                       .endOfRun = [this] { finishLoad(); },
                       .hasResults = [this] { return m_loaded; },
                       .runDidEnd = {},
                   })
{
}

QVTForecastReportData::~QVTForecastReportData() = default;

// --- parameters -------------------------------------------------------------------

QList<QVTPrimaryAccount *> QVTForecastReportData::sourceAccounts() const
{
    // Without a data source there are no accounts, so a load ends with no lines and no rows.
    return m_dataSource ? m_dataSource->sourceAccountsForForecastReport(this) : QList<QVTPrimaryAccount *>();
}

QVTCurrency *QVTForecastReportData::currency() const
{
    return m_dataSource ? m_dataSource->currencyForForecastReport(this) : nullptr;
}

QDateTime QVTForecastReportData::startDate() const
{
    return m_dataSource ? m_dataSource->startDateForForecastReport(this) : QDateTime();
}

QDateTime QVTForecastReportData::endDate() const
{
    return m_dataSource ? m_dataSource->endDateForForecastReport(this) : QDateTime();
}

// Takes the package from the last source account and falls back to the report currency's. The
// result is null when neither is there, and callers check for that.
QVTAccountsPackage *QVTForecastReportData::accountsPackage() const
{
    const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
    if (!accounts.isEmpty() && accounts.last())
        return accounts.last()->accountsPackage();
    QVTCurrency *reportCurrency = currency();
    return reportCurrency ? reportCurrency->accountsPackage() : nullptr;
}

mirvo::Calendar QVTForecastReportData::calendar() const
{
    QVTAccountsPackage *package = accountsPackage();
    return package ? package->packageCalendar() : mirvo::Calendar::current();
}

// Gives the factor from the account's currency to the report currency. It is 1 both when no
// conversion is needed and when no usable rate exists; only the second case is recorded in
// m_missingRates.
Decimal QVTForecastReportData::rateForAccount(QVTPrimaryAccount *account)
{
    QVTCurrency *from = account ? account->currency() : nullptr;
    QVTCurrency *to = currency();
    // Codes are compared as well as pointers, so two currency objects with the same code need no
    // rate.
    if (!from || !to || from == to || from->code() == to->code())
        return Decimal(1);
    QVTAccountsPackage *package = account->accountsPackage();
    auto *rates = package ? dynamic_cast<QVTCurrencyFeaturePackage *>(package->currencyFeaturePackage()) : nullptr;
    const auto rate = rates ? rates->exchangeRateFrom(from->code(), to->code(), &m_missingRates) : std::nullopt;
    // A zero rate would turn every balance into 0 and a NaN would spread through the minimum and
    // maximum, so both count as a missing rate.
    if (!rate || rate->isZero() || rate->isNaN()) {
        m_missingRates.add(from->code(), to->code());
        return Decimal(1);
    }
    return *rate;
}

// --- computing ----------------------------------------------------------------------

QList<std::optional<QVTBalanceInfo>> QVTForecastReportData::balanceInfosForAccount(QVTPrimaryAccount *account)
{
    // The first account processed finds the axis empty and fills it; later accounts leave it
    // alone. As the range is the same for all of them, index n means the same day in each
    // account's list and in m_allDates.
    const bool collectDates = m_allDates.isEmpty();
    const mirvo::Calendar cal = calendar();
    const QDateTime start = startDate();
    const QDateTime end = endDate();
    // An invalid or reversed range leaves this at 0: the account then gets no daily entries but
    // still gets its summary row. From 1 March 0:00 to 4 March 0:00 it is 3.
    qint64 days = 0;
    if (start.isValid() && end.isValid() && start < end)
        days = std::max<qint64>(0, cal.components(mirvo::CalendarUnit::Day, start, end).day.value_or(0));

    // Lows and highs are compared in the account's own currency, and the rate is applied only when
    // a figure is stored.
    const Decimal rate = rateForAccount(account);
    const Decimal startBalance = account->balanceByDate(start);
    const Decimal endBalance = account->balanceByDate(end);
    // Both extremes begin at the start balance, so a range without transactions reports that
    // balance as its low and its high.
    Decimal periodLow = startBalance;
    Decimal periodHigh = startBalance;

    // One fetch for the range in register order, walked day by day: the
    // same line items as a fetch per day.
    const QList<QVTLineItem *> lineItems = days > 0 ? account->orderedLineItemsBetweenStartDate(start, end)
                                                    : QList<QVTLineItem *>();
    // Index of the first line item not yet assigned to a day. It only moves forward, so the whole
    // range takes one pass over the list, which relies on the items being in date order.
    qsizetype next = 0;
    QList<std::optional<QVTBalanceInfo>> infos;
    infos.reserve(days);
    QDateTime dayStart = start;
    for (qint64 day = 0; day < days; ++day) {
        const QDateTime dayEnd = forecastNextDay(cal, dayStart);
        // The axis holds the exclusive end of each day, which is the start of the next one. Code
        // that shows or searches by the day itself has to step back by one.
        if (collectDates)
            m_allDates.append(dayEnd);
        // A line item without a transaction yields an invalid date, which Qt sorts before every
        // valid one.
        auto dateOf = [](const QVTLineItem *lineItem) {
            const QVTTransaction *transaction = lineItem->transaction();
            return transaction ? transaction->date() : QDateTime();
        };
        // Passes over items dated before this day, so they count neither as its transactions nor
        // towards its low and high.
        while (next < lineItems.size() && dateOf(lineItems[next]) < dayStart)
            ++next;
        const qsizetype first = next;
        while (next < lineItems.size() && dateOf(lineItems[next]) < dayEnd)
            ++next;
        // The day's opening balance is the first item's running balance less that item's own
        // amount. With running balances 120, 90, 110 and a first amount of 20, the day opens at
        // 100, closes at 110, and has a low of 90 and a high of 120.
        if (next > first) {
            const QVTLineItem *opening = lineItems[first];
            const Decimal openingBalance = opening->runningBalance().value_or(Decimal())
                                               .subtract(opening->accountAmount(), QVTCurrency::decimalBehavior());
            const Decimal closing = lineItems[next - 1]->runningBalance().value_or(Decimal());
            // The opening balance takes part, so a day whose first item lowers the balance still
            // shows the level it fell from as its high.
            Decimal low = std::min(openingBalance, closing);
            Decimal high = std::max(openingBalance, closing);
            for (qsizetype index = first; index < next; ++index) {
                const Decimal running = lineItems[index]->runningBalance().value_or(Decimal());
                low = std::min(low, running);
                high = std::max(high, running);
            }
            periodLow = std::min({periodLow, low, closing});
            periodHigh = std::max({periodHigh, high, closing});
            // The stored date is the exclusive end of the day, the same value as in m_allDates.
            // The balances follow in the order closing, high, low.
            infos.append(QVTBalanceInfo{dayEnd, forecastConverted(closing, rate), forecastConverted(high, rate), forecastConverted(low, rate),
                                        qint64(next - first)});
        } else if (day == 0) {
            // The first day gets an entry even without transactions, so a search back from a later
            // day always ends at a balance. Its date stays invalid, which tells the click handler
            // that there is nothing to list.
            const Decimal balance = forecastConverted(account->balanceByDate(dayStart), rate);
            infos.append(QVTBalanceInfo{QDateTime(), balance, balance, balance, 0});
        } else {
            // A later day without transactions holds no value but keeps its place, so that indexes
            // still match the axis. Readers go back to the nearest earlier entry for its balance.
            infos.append(std::nullopt);
        }
        dayStart = dayEnd;
    }
    // Added here and not in processAccountSnapShot, because the period's extremes are known only
    // after the walk over the days. The row keeps the account's id rather than a pointer, for use
    // by a later click.
    m_summaryInfos.append(QVTForecastedAccountSummaryInfo{account->name(), forecastConverted(startBalance, rate),
                                                          forecastConverted(periodHigh, rate), forecastConverted(periodLow, rate),
                                                          forecastConverted(endBalance, rate), account->uniqueID()});
    return infos;
}

void QVTForecastReportData::processAccountSnapShot(QVTPrimaryAccount *account)
{
    // A null account is passed over and leaves neither a line nor a row, so the two lists stay in
    // step.
    if (!account)
        return;
    QVTForecastedAccountInfo info;
    info.title = account->name();
    info.debitAccount = account->debit();
    info.accountID = account->uniqueID();
    info.balanceInfos = balanceInfosForAccount(account);
    m_accountInfos.append(std::move(info));
}

void QVTForecastReportData::finishLoad()
{
    // Set only once the accounts have been processed. The run reads it through hasResults, and the
    // load method uses it to decide whether to start afresh.
    m_loaded = true;
    // Each pair is logged as source code, slash, report code, for example EUR/USD.
    if (!m_missingRates.isEmpty()) {
        QStringList pairs;
        for (const auto &pair : m_missingRates.pairs())
            pairs.append(pair.first + QLatin1Char('/') + pair.second);
        qWarning().noquote() << "Forecast: converted without an exchange rate:" << pairs.join(QStringLiteral(", "));
    }
}

// --- loading ------------------------------------------------------------------------------

bool QVTForecastReportData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                     const QString &)
{
    // Clearing is limited to the start of a load. Doing it while the run is under way would drop
    // accounts already processed, and doing it after a finished load would throw away valid
    // results.
    if (!m_run.isRunning() && !m_loaded) {
        // A new load starts its figures afresh.
        m_accountInfos.clear();
        m_summaryInfos.clear();
        // The axis has to be emptied along with the figures, because an empty axis is what makes
        // the first account fill it for the new range.
        m_allDates.clear();
        m_missingRates.clear();
    }
    return m_run.loadDataForLoader(loader);
}

void QVTForecastReportData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                           const QString &)
{
    // m_loaded goes back to false so that the next request computes again. The chosen detail point
    // is kept across the reload, and m_missingRates stays until the next load starts.
    m_run.invalidate();
    m_accountInfos.clear();
    m_summaryInfos.clear();
    m_allDates.clear();
    m_loaded = false;
}

// --- region objects ---------------------------------------------------------------------

std::shared_ptr<QVTReportObject> QVTForecastReportData::reportCoordinatorNewReportObjectForId(
    QVTReportCoordinator &coordinator, const QString &objectId)
{
    // Builds the object for each region id of the layout. The chart and the table both read from
    // this object, and an unknown id gives null.
    const auto &style = coordinator.reportStyle();
    if (objectId == QLatin1String("report_title"))
        return QVTReportTextFormat::newText(objectId, style->reportMainTitleAttribedStringFromString(QVTReportTextFormat::reportTitle(
                       m_dataSource, this, qvtLocalizedString(QStringLiteral("%@ - Forecast")),
                       qvtLocalizedString(QStringLiteral("Forecast")))));
    if (objectId == QLatin1String("report_description")) {
        // The range's end is exclusive, so it is turned into a display date first. The missing
        // rates are those gathered by the load, so the text depends on the load having run.
        const QString description = QVTReportTextFormat::summaryDescription(
            startDate(), QVTReportUtilities::displayDateForEndDate(endDate(), calendar()), m_missingRates);
        return QVTReportTextFormat::newText(objectId, style->reportSubtitleAttribedStringFromString(description));
    }
    if (objectId == QLatin1String("line_graph")) {
        auto chart = std::make_shared<QVTReportLineChart>(objectId);
        chart->setDataSource(this);
        return chart;
    }
    if (objectId == QLatin1String("summary_table")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(this);
        return table;
    }
    return nullptr;
}

// --- line chart -----------------------------------------------------------------------------

QString QVTForecastReportData::formatted(const Decimal &amount) const
{
    QVTCurrency *reportCurrency = currency();
    // Without a report currency the plain decimal text is shown.
    return reportCurrency ? reportCurrency->currencyFormatter().stringFromNumber(amount) : amount.toString();
}

QString QVTForecastReportData::reportLineChartTitle(QVTReportLineChart &)
{
    return qvtLocalizedString(QStringLiteral("Account Balances"));
}

quint64 QVTForecastReportData::reportLineChartLineCount(QVTReportLineChart &)
{
    return quint64(m_accountInfos.size());
}

quint64 QVTForecastReportData::reportLineChartPointCount(QVTReportLineChart &)
{
    // Points are the days of the shared axis, not transactions, so the count is the same for each
    // line.
    return quint64(m_allDates.size());
}

std::optional<QVTReportLineChartValue> QVTForecastReportData::reportLineChartValueForLine(QVTReportLineChart &,
                                                                                         quint64 line, quint64 point)
{
    if (line >= quint64(m_accountInfos.size()))
        return std::nullopt;
    const auto &days = m_accountInfos[qsizetype(line)].balanceInfos;
    // A day without transactions gives no value here, except the first day, which always has an
    // entry.
    if (point >= quint64(days.size()) || !days[qsizetype(point)])
        return std::nullopt;
    const QVTBalanceInfo &day = *days[qsizetype(point)];
    return QVTReportLineChartValue{day.lowBalance.toDouble(), day.highBalance.toDouble(),
                                   day.closingBalance.toDouble()};
}

QVTReportAxis QVTForecastReportData::reportLineChartAxisWithRequestedStepCount(QVTReportLineChart &, quint64 stepCount)
{
    // The axis always shows zero.
    double minimum = 0.0;
    double maximum = 0.0;
    for (const QVTForecastedAccountInfo &info : m_accountInfos) {
        for (const auto &day : info.balanceInfos) {
            if (!day)
                continue;
            // The day's low and high are used rather than its closing balance, so that swings
            // within a day also fit on the axis.
            minimum = std::min(minimum, day->lowBalance.toDouble());
            maximum = std::max(maximum, day->highBalance.toDouble());
        }
    }
    return QVTReportAxis(minimum, maximum, std::size_t(stepCount));
}

QString QVTForecastReportData::reportLineChartLegendTitleForLine(QVTReportLineChart &, quint64 line)
{
    return line < quint64(m_accountInfos.size()) ? m_accountInfos[qsizetype(line)].title : QString();
}

QColor QVTForecastReportData::reportLineChartColorForLine(QVTReportLineChart &chart, quint64 line)
{
    const auto &style = chart.reportStyle();
    if (!style)
        return QColor();
    // The account's debit flag chooses between the two palettes, and the line's index chooses the
    // color within one.
    const bool debit = line < quint64(m_accountInfos.size()) && m_accountInfos[qsizetype(line)].debitAccount;
    return debit ? style->liabilityColor(line) : style->assetColor(line);
}

QString QVTForecastReportData::reportLineChartLabelForYAxisStep(QVTReportLineChart &, quint64, double value)
{
    return formatted(Decimal::fromDouble(value));
}

// Finds the day whose balance still holds at the given point by walking back over empty days. With
// entries on days 0 and 3, point 5 gives 3. As day 0 always has an entry, nothing is returned only
// when the account has no days at all.
std::optional<quint64> QVTForecastReportData::activeDayAtOrBefore(const QVTForecastedAccountInfo &info,
                                                                 quint64 point) const
{
    const auto &days = info.balanceInfos;
    if (days.isEmpty())
        return std::nullopt;
    // A point past the end is cut to the last day, which also covers a detail point kept from a
    // longer range.
    quint64 day = std::min(point, quint64(days.size() - 1));
    while (day > 0 && !days[qsizetype(day)])
        --day;
    return days[qsizetype(day)] ? std::optional<quint64>(day) : std::nullopt;
}

QStringList QVTForecastReportData::reportLineChartDetailsForLine(QVTReportLineChart &, quint64 line, quint64 point,
                                                                 quint64)
{
    if (line >= quint64(m_accountInfos.size()))
        return {};
    const auto day = activeDayAtOrBefore(m_accountInfos[qsizetype(line)], point);
    if (!day)
        return {};
    const QVTBalanceInfo &info = *m_accountInfos[qsizetype(line)].balanceInfos[qsizetype(*day)];
    // The list alternates labels and values. When low, high and closing balance are equal, as on a
    // first day without transactions, the balance alone is enough.
    if (info.lowBalance == info.highBalance && info.lowBalance == info.closingBalance)
        return {qvtLocalizedString(QStringLiteral("balance:")), formatted(info.closingBalance)};
    return {qvtLocalizedString(QStringLiteral("balance:")), formatted(info.closingBalance), qvtLocalizedString(QStringLiteral("high:")), formatted(info.highBalance),
            qvtLocalizedString(QStringLiteral("low:")),     formatted(info.lowBalance)};
}

QList<quint64> QVTForecastReportData::horizontalAxisLabelPointsForReportLineChart(QVTReportLineChart &)
{
    const quint64 count = quint64(m_allDates.size());
    QList<quint64> points;
    // Up to 31 days, each day gets its own label.
    if (count <= 31) {
        for (quint64 point = 0; point < count; ++point)
            points.append(point);
        return points;
    }
    // Longer ranges get eight labels spread evenly, the first and last day included. For 61 days
    // the points are 0, 8, 17, 25, 34, 42, 51 and 60.
    for (int i = 0; i <= 7; ++i)
        points.append(quint64(std::floor(double(count - 1) * (double(i) / 7.0))));
    return points;
}

QString QVTForecastReportData::reportLineChartHorizontalAxisLabelForPoint(QVTReportLineChart &, quint64 point)
{
    if (point >= quint64(m_allDates.size()))
        return QStringLiteral("");
    // The axis value is the day's exclusive end, so a point stored as 2 March 0:00 is labeled 1
    // March.
    return QVTReportTextFormat::shortDate(forecastNextDay(calendar(), m_allDates[qsizetype(point)], -1));
}

void QVTForecastReportData::reportLineChartSetLastDetailPoint(QVTReportLineChart &, quint64 point)
{
    m_detailPoint = point;
}

quint64 QVTForecastReportData::initialDetailPointForReportLineChart(QVTReportLineChart &)
{
    // Until a point has been chosen, the last day of the last account is used. If there are no
    // figures yet the value stays QVTReportNotFound, so a call after the load can still set it.
    if (m_detailPoint == QVTReportNotFound && !m_accountInfos.isEmpty() && !m_accountInfos.last().balanceInfos.isEmpty())
        m_detailPoint = quint64(m_accountInfos.last().balanceInfos.size() - 1);
    return m_detailPoint;
}

QVTReportPointRange QVTForecastReportData::reportLineChartIndicatorEffectiveRangeForRange(QVTReportLineChart &,
                                                                                         QVTReportPointRange range)
{
    // Days without transactions differ from account to account, so the range is widened only when
    // there is a single line. Otherwise it collapses to zero length at its location.
    if (m_accountInfos.size() != 1)
        return QVTReportPointRange{range.location, 0};
    const auto &days = m_accountInfos.first().balanceInfos;
    const quint64 count = quint64(days.size());
    quint64 start = range.location;
    quint64 end = range.location + range.length;
    // The start moves back to the day whose balance still holds, and the end moves on to the next
    // day with an entry or to the end of the axis. With entries on days 0, 4 and 9, a range from 5
    // to 7 becomes 4 to 9, returned as location 4 and length 5.
    if (start < count && !days[qsizetype(start)]) {
        while (start > 0 && !days[qsizetype(start)])
            --start;
    }
    if (end < count && !days[qsizetype(end)]) {
        while (end < count && !days[qsizetype(end)])
            ++end;
    }
    return QVTReportPointRange{start, end - start};
}

void QVTForecastReportData::reportLineChartDidClickOnDetailsForLine(QVTReportLineChart &chart, quint64 line,
                                                                    quint64 point, QObject *)
{
    if (line >= quint64(m_accountInfos.size()) || point >= quint64(m_allDates.size()))
        return;
    const QVTForecastedAccountInfo &info = m_accountInfos[qsizetype(line)];
    if (point >= quint64(info.balanceInfos.size()))
        return;
    const auto day = activeDayAtOrBefore(info, point);
    // An invalid date marks a first day without transactions, so there is nothing at or before the
    // point to list.
    if (!day || !info.balanceInfos[qsizetype(*day)]->date.isValid())
        return;
    // The list runs from the start of the last active day to the end of the clicked one. If that
    // activity was on 3 March, stored as 4 March 0:00, and the click is on 5 March, the span is 3
    // March 0:00 to 6 March 0:00. The days between hold no transactions, so only those of 3 March
    // appear.
    const QDateTime from = forecastNextDay(calendar(), info.balanceInfos[qsizetype(*day)]->date, -1);
    pushTransactions(chart.reportCoordinator(), info.accountID, from, m_allDates[qsizetype(point)],
                     QVTLineItemTableData::CategoryStyle);
}

void QVTForecastReportData::pushTransactions(QVTReportCoordinator *coordinator, const QString &accountID,
                                             const QDateTime &from, const QDateTime &to, qint32 displayStyle)
{
    if (!coordinator)
        return;
    // Locking the weak pointer gives null when no shared pointer owns this object, where
    // shared_from_this would throw.
    auto list = std::make_shared<QVTForecastReportLineItemTableData>(weak_from_this().lock());
    // This object answers for the list's contents in lineItemsForLineItemTable, using the id and
    // span set below, so these must be in place before the list is pushed.
    list->setDataSource(this);
    list->setAccountID(accountID);
    list->setDate(from);
    list->setEndDate(to);
    list->setDisplayStyle(displayStyle);
    mirvo::Error error;
    auto layout = qvtShippedReportLayout(QStringLiteral("transactions_layout"), &error);
    // If the layout cannot be read, the error is logged and the current report stays on display.
    if (!layout) {
        qWarning() << "The transaction list layout could not be read:" << error.localizedDescription();
        return;
    }
    coordinator->pushReportLayout(std::move(layout), list);
}

// --- summary table --------------------------------------------------------------------------

QString QVTForecastReportData::titleForReportTable(QVTReportTable &)
{
    return qvtLocalizedString(QStringLiteral("Summary"));
}

quint64 QVTForecastReportData::numberOfRowsInReportTable(QVTReportTable &)
{
    // Row n describes the same account as line n of the chart.
    return quint64(m_summaryInfos.size());
}

quint64 QVTForecastReportData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return ColumnCount;
}

double QVTForecastReportData::reportTableWidthOfColumn(QVTReportTable &, quint64, double)
{
    return 1.0;
}

QString QVTForecastReportData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    switch (column) {
    case AccountColumn:
        return qvtLocalizedString(QStringLiteral("Account"));
    case StartColumn:
        return qvtLocalizedString(QStringLiteral("Start Balance"));
    case LowColumn:
        return qvtLocalizedString(QStringLiteral("Low Balance"));
    case HighColumn:
        return qvtLocalizedString(QStringLiteral("High Balance"));
    case EndColumn:
        return qvtLocalizedString(QStringLiteral("End Balance"));
    default:
        return QStringLiteral("");
    }
}

QString QVTForecastReportData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    // A row beyond the loaded figures shows as empty text, for instance after an invalidation has
    // cleared them.
    if (row >= quint64(m_summaryInfos.size()))
        return QStringLiteral("");
    const QVTForecastedAccountSummaryInfo &info = m_summaryInfos[qsizetype(row)];
    switch (column) {
    case AccountColumn:
        return info.title;
    case StartColumn:
        return formatted(info.startingValue);
    case LowColumn:
        return formatted(info.lowValue);
    case HighColumn:
        return formatted(info.highValue);
    case EndColumn:
        return formatted(info.endingValue);
    default:
        return QStringLiteral("");
    }
}

QColor QVTForecastReportData::reportTableCellBackgroundColorForColumn(QVTReportTable &, quint64, quint64)
{
    return QColor(Qt::white);
}

QVTTextAlignment QVTForecastReportData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64)
{
    // Account names align left and the amount columns align right.
    return column == AccountColumn ? QVTTextAlignment::Left : QVTTextAlignment::Right;
}

QVTReportTableCellRange QVTForecastReportData::reportTableActiveCellRangeForProposedRange(
    QVTReportTable &, const QVTReportTableCellRange &proposed)
{
    // Widens the range to the full row, keeping its height, so that a row acts as one clickable
    // unit. The click handler accordingly ignores the column.
    return QVTReportTableCellRangeMake(0, proposed.cellLocation.row, ColumnCount, proposed.cellSpan.height);
}

void QVTForecastReportData::reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64, quint64 row, QObject *)
{
    if (row >= quint64(m_summaryInfos.size()))
        return;
    // A row opens the account's whole report range in register style, while a click on the chart
    // opens a shorter span in category style.
    pushTransactions(table.reportCoordinator(), m_summaryInfos[qsizetype(row)].accountID, startDate(), endDate(),
                     QVTLineItemTableData::RegisterStyle);
}

QList<QVTLineItem *> QVTForecastReportData::lineItemsForLineItemTable(QVTLineItemTableData &table)
{
    // The account id and the date span exist only on the list type that pushTransactions creates,
    // hence the cast. Another type is reported to the assertion handler and gets an empty list.
    const auto *list = dynamic_cast<const QVTForecastReportLineItemTableData *>(&table);
    if (!list) {
        QVTFAssertionHandler::customHandler()->handleFailureInMethod(
            QStringLiteral("lineItemsForLineItemTable"), this, QStringLiteral(__FILE__), __LINE__,
            QStringLiteral("We should always have our custom subclass"));
        return {};
    }
    QVTAccountsPackage *package = accountsPackage();
    // The account is looked up by id on each request, so one that is no longer found yields an
    // empty list rather than a stale pointer.
    QVTPrimaryAccount *account = package ? package->primaryAccountForId(list->accountID()) : nullptr;
    if (!account || !account->accountsPackage())
        return {};
    return account->accountsPackage()->lineItemsFromAccount(account, list->date(), list->endDate());
}
