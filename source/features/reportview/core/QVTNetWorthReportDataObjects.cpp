// The report objects of the net worth report: its texts, the bar chart of
// the intervals, the pies by account type, the balance sheet with its copy
// as text, and the drill-downs of their clicks.
#include "QVTNetWorthReportData.h"

#include "QVTNetWorthReportSubreportData.h"
#include "QVTReportBarChart.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportNotFound.h"
#include "QVTReportPieChart.h"
#include "QVTReportFormat.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "base/QVTFNumberFormatter.h"
#include "writers/QVTFTabularDataWriter.h"
#include "locale/DateFormatter.h"
#include "locale/NumberFormatter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include <algorithm>
#include <cmath>
#include <map>

using mirvo::Decimal;

namespace {


// The English text is passed to the lookup whole, placeholders included; callers fill %@ and %d
// afterwards with qvtReportFormat. Formatting first would put names and figures into the text
// being looked up.
QString netWorthLocalized(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

// Formatters are costly to make and every label and text needs one: one per
// style and zone, kept (report data lives on the main thread only).
const mirvo::DateFormatter &netWorthDateFormatter(mirvo::DateFormatter::Style style, const QTimeZone &zone)
{
    // The returned reference stays usable after later calls, because std::map does not move its
    // entries on insertion and nothing here erases one.
    static std::map<std::pair<int, QByteArray>, mirvo::DateFormatter> formatters;
    // QTimeZone has no ordering that a map could use, so its id stands in for it. A calendar in
    // another zone thus gets a formatter of its own instead of dates shifted into the first zone
    // asked for.
    const auto key = std::make_pair(int(style), zone.id());
    auto found = formatters.find(key);
    if (found == formatters.end()) {
        mirvo::DateFormatter formatter;
        formatter.setDateStyle(style);
        formatter.setTimeStyle(mirvo::DateFormatter::Style::None);
        formatter.setTimeZone(zone);
        found = formatters.emplace(key, std::move(formatter)).first;
    }
    return found->second;
}

// An invalid date gives a null string, which leaves a gap in the surrounding sentence. The
// calendar matters only for its time zone, which decides the day an instant falls on.
QString netWorthDateText(const QDateTime &date, mirvo::DateFormatter::Style style, const mirvo::Calendar &calendar)
{
    return date.isValid() ? netWorthDateFormatter(style, calendar.timeZone()).format(date) : QString();
}

// A share of a change: |part ÷ whole|, 0 % when there is nothing to divide by.
QString netWorthPercent(double part, double whole)
{
    // The zero test comes before the division, and the finite test catches a quotient that
    // overflows or is not a number. The sign is dropped because the sentences say "increased" or
    // "decreased" themselves: -250 of 1000 gives 0.25, and 500 of -1000 gives 0.5.
    const double share = whole == 0 || !std::isfinite(part / whole) ? 0.0 : std::fabs(part / whole);
    // Built on the first call and reused afterwards. The maximum of fraction digits is raised to
    // at least 2 so that it cannot lie below the minimum set just before.
    static const mirvo::NumberFormatter formatter = [] {
        mirvo::NumberFormatter made;
        made.setNumberStyle(mirvo::NumberFormatter::Style::Percent);
        made.setMinimumFractionDigits(2);
        made.setMaximumFractionDigits(std::max(2, made.maximumFractionDigits()));
        return made;
    }();
    return formatter.stringFromNumber(Decimal::fromDouble(share));
}

// Chart values are doubles taken from the exact amounts.
double netWorthDouble(const Decimal &value)
{
    return value.toString().toDouble();
}

// An amount that is absent counts as 0, so a slice without a converted amount gets no size instead
// of stopping the chart.
double netWorthDouble(const std::optional<Decimal> &value)
{
    return value ? netWorthDouble(*value) : 0.0;
}

std::shared_ptr<QVTReportText> newNetWorthText(const QString &objectId, const QVTAttributedString &text)
{
    // The text is complete when the object is returned: it is set once, inside a begin/end editing
    // pair, and has no data source to ask again later.
    auto object = std::make_shared<QVTReportText>(objectId);
    object->textStorage().beginEditing();
    object->textStorage().setAttributedString(text);
    object->textStorage().endEditing();
    return object;
}

} // namespace

// --- regions and pages ------------------------------------------------------------------

std::shared_ptr<QVTReportObject> QVTNetWorthReportData::reportCoordinatorNewReportObjectForId(
    QVTReportCoordinator &coordinator, const QString &objectId)
{
    // The texts are worked out right here, when their object is asked for, so the figures must be
    // ready by then. The chart, the pies and the table instead get this object as data source and
    // fetch their contents through the callbacks below. The text branches also need the
    // coordinator to have a style already.
    const std::shared_ptr<QVTReportStyle> &style = coordinator.reportStyle();
    if (objectId == QLatin1String("report_description"))
        return newNetWorthText(objectId, style->reportParagrpahAttribedStringFromString(netWorthReportDescription()));
    if (objectId == QLatin1String("report_title"))
        return newNetWorthText(objectId,
                       style->reportMainTitleAttribedStringFromString(QVTReportTextFormat::reportTitle(
                           m_dataSource, asker(), netWorthLocalized("%@ - Net Worth - Balance Sheet Report"),
                           netWorthLocalized("Net Worth - Balance Sheet Report"))));
    if (objectId == QLatin1String("report_subtitle")) {
        const mirvo::Calendar reportCalendar = calendar();
        const QString subtitle = qvtReportFormat(
            netWorthLocalized("Summary Between %@ and %@"),
            {netWorthDateText(reportStartDate(), mirvo::DateFormatter::Style::Short, reportCalendar),
             netWorthDateText(displayEndDate(), mirvo::DateFormatter::Style::Short, reportCalendar)});
        // The note on missing rates is joined to the subtitle before styling, so both share the
        // subtitle's look.
        return newNetWorthText(objectId, style->reportSubtitleAttribedStringFromString(
                                             QVTReportTextFormat::withMissingRatesNote(subtitle, m_missingRates)));
    }
    if (objectId == QLatin1String("net_worth_bar_chart")) {
        auto chart = std::make_shared<QVTReportBarChart>(objectId);
        chart->setDataSource(this);
        return chart;
    }
    if (objectId == QLatin1String("net_worth_description"))
        return newNetWorthText(objectId, style->reportParagrpahAttribedStringFromString(netWorthText()));
    // Both pies are the same kind of object with the same data source. The object id given here is
    // what later tells the callbacks which of the two is asking.
    if (objectId == QLatin1String(kAssetsPieId) || objectId == QLatin1String(kLiabilitiesPieId)) {
        auto pie = std::make_shared<QVTReportPieChart>(objectId);
        pie->setDataSource(this);
        return pie;
    }
    if (objectId == QLatin1String("net_worth_table")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(this);
        return table;
    }
    // An id that matches none of the regions above yields no object.
    return nullptr;
}

std::optional<QVTAttributedString> QVTNetWorthReportData::reportCoordinatorHeaderForPageNumber(
    QVTReportCoordinator &coordinator, qsizetype pageNumber, qsizetype)
{
    // Page numbers count from 1 here, and the first page goes without a header.
    if (pageNumber == 1)
        return std::nullopt;
    return coordinator.reportStyle()->reportPageHeaderAttribedStringFromString(netWorthLocalized("Net Worth Report"));
}

// --- texts ---------------------------------------------------------------------------------

QString QVTNetWorthReportData::money(double value) const
{
    // Chart and text figures are doubles, while the currency formatter takes a Decimal, so the
    // value is converted back before formatting.
    return formattedInReportCurrency(Decimal::fromDouble(value));
}

QString QVTNetWorthReportData::markedMoney(double value) const
{
    // Adds the missing-rates mark for the report as a whole. Pie legends use the marks of their
    // own entry instead, and the axis labels use money() without a mark.
    return m_missingRates.markedFigure(money(value));
}

QString QVTNetWorthReportData::formattedInReportCurrency(const Decimal &amount) const
{
    // Without a report currency the amount is still shown, as plain digits with no currency
    // formatting.
    const QVTCurrency *reportCurrency = currency();
    return reportCurrency ? reportCurrency->currencyFormatter().stringFromNumber(amount) : amount.toString();
}

QString QVTNetWorthReportData::netWorthReportDescription() const
{
    // The arguments are a list of texts matched to the placeholders in order, which is why the
    // count is turned into a string even for %d. The same count goes to calendarUnitName, so that
    // number and unit agree.
    const quint64 n = bestIntervalCount();
    return qvtReportFormat(netWorthLocalized("This report shows a chart of your net worth for %d %@, as well as a balance sheet "
                                "for %@.  The net worth chart allows you to see trends in your accumulation or "
                                "loss of wealth.  The balance sheet shows your assets and liabilities, subdivided "
                                "into cash and security values."),
                      {QString::number(n), calendarUnitName(false, qint64(n)),
                       netWorthDateText(displayEndDate(), mirvo::DateFormatter::Style::Short, calendar())});
}

QString QVTNetWorthReportData::netWorthText() const
{
    // Builds up to three paragraphs: the change over the whole period, the change over the most
    // recent intervals, and how the recent rate compares with the overall one. Example for the
    // steps below: beginning 10000, ending 12000 and n = 5 give a change of 2000 and an overall
    // rate of 2000 / 4 = 500 per interval.
    const double ending = endingNetWorth();
    const double beginning = beginningNetWorth();
    const qint64 recentCount = m_recentChangeIntervalCount;
    const quint64 n = bestIntervalCount();

    const double change = ending - beginning;
    // One interval has no rate to speak of: 0 rather than a division by zero.
    const double overallRate = n > 1 ? change / double(n - 1) : 0.0;
    const QString duration = qvtReportFormat(QStringLiteral("%d %@"), {QString::number(n), calendarUnitName(false, qint64(n))});
    const QString startText = netWorthDateText(reportStartDate(), mirvo::DateFormatter::Style::Medium, calendar());

    QString first;
    // A rise from exactly 0 has no meaningful percentage, and netWorthPercent would answer 0 %, so
    // this wording leaves it out. It must be tested before the general case of a rise, which would
    // otherwise take it.
    if (change > 0 && beginning == 0)
        first = qvtReportFormat(netWorthLocalized("Your net worth has increased from %@ (on %@) to %@ over %@."),
                           {markedMoney(beginning), startText, markedMoney(ending), duration});
    else if (change > 0)
        first = qvtReportFormat(netWorthLocalized("Your net worth has increased from %@ (on %@) to %@ (%@) over %@."),
                           {markedMoney(beginning), startText, markedMoney(ending), netWorthPercent(change, beginning), duration});
    else if (change == 0)
        first = qvtReportFormat(netWorthLocalized("Your net worth has not changed over %@."), {duration});
    else
        first = qvtReportFormat(netWorthLocalized("Your net worth has decreased from %@ (on %@) to %@ (%@) over %@."),
                           {markedMoney(beginning), startText, markedMoney(ending), netWorthPercent(change, beginning), duration});

    // The recent part must be shorter than the whole period for a comparison to say anything. With
    // a recent count of 3, n has to be at least 4; otherwise the text ends after the first
    // paragraph and a hint to widen the range.
    if (recentCount < 0 || n <= quint64(recentCount))
        return first + QStringLiteral("\n\n") +
               netWorthLocalized("If you expand the date range Mirvo will tell you more information about your net worth.");

    // Continuing the example with a recent count of 2 and a recent value of 10800: the recent
    // change is 1200, the recent rate 1200 / 2 = 600, and the difference to the overall rate of
    // 500 is 100. A recent count of 0 passes the test above, hence the guard on the division.
    const double recentValue = recentIntervalNetWorth();
    const double recentChange = ending - recentValue;
    const double recentRate = recentCount > 0 ? recentChange / double(recentCount) : 0.0;
    const double rateDifference = recentRate - overallRate;
    const QString recentDuration =
        qvtReportFormat(QStringLiteral("%d %@"), {QString::number(recentCount), calendarUnitName(false, recentCount)});

    QString second;
    // This percentage relates the recent change to the net worth at the start of the recent part,
    // not to that of the whole period: 1200 of 10800 reads as 11.11 %.
    if (recentChange > 0)
        second = qvtReportFormat(netWorthLocalized("More recently, your net worth has increased %@ over %@ of the reporting period."),
                            {netWorthPercent(recentChange, recentValue), recentDuration});
    else if (recentChange == 0)
        second = netWorthLocalized("More recently, your net worth has not changed at all.");
    else
        second = qvtReportFormat(netWorthLocalized("More recently, your net worth has decreased %@ over %@ of the reporting period."),
                            {netWorthPercent(recentChange, recentValue), recentDuration});

    const QString ratePercent = netWorthPercent(rateDifference, recentRate);
    QString third;
    // The rates are signed, so the sign of the recent change decides what their difference means.
    // A recent rate of -600 against -500 differs by -100 and brings the warning, while 400 against
    // 500 also differs by -100 but reads as slower accumulation. A loss that has slowed, or no
    // recent change, matches no branch and leaves the paragraph empty.
    if (rateDifference > 0 && recentChange > 0)
        third = qvtReportFormat(netWorthLocalized("During this same period, the rate at which you are accumulating wealth has "
                                     "increased by %@.  This is an ideal situation in which to be."),
                           {ratePercent});
    else if (rateDifference < 0 && recentChange < 0)
        third = qvtReportFormat(netWorthLocalized("Warning, during this same period the rate at which you are losing wealth has "
                                     "increased by %@."),
                           {ratePercent});
    else if (rateDifference < 0 && recentChange > 0)
        third = qvtReportFormat(netWorthLocalized("During this same period your rate of wealth accumulation slowed by %@."),
                           {ratePercent});
    else if (rateDifference == 0 && recentChange > 0)
        third = netWorthLocalized("You are accumulating wealth at the same rate.");
    else if (rateDifference == 0 && recentChange < 0)
        third = netWorthLocalized("You are losing wealth at the same rate.");

    QString text = first + QStringLiteral("\n\n") + second;
    // An empty third paragraph is skipped together with its blank line, so the text does not end
    // in line breaks.
    if (!third.isEmpty())
        text += QStringLiteral("\n\n") + third;
    return text;
}

// --- the bar chart ---------------------------------------------------------------------------

QString QVTNetWorthReportData::reportBarChartTitle(QVTReportBarChart &)
{
    // Only a null title falls back to the default. A title that was set to an empty but non-null
    // string is used as it is.
    if (!m_barChartTitle.isNull())
        return m_barChartTitle;
    const quint64 n = bestIntervalCount();
    return qvtReportFormat(netWorthLocalized("Net Worth for %d %@"), {QString::number(n), calendarUnitName(true, qint64(n))});
}

quint64 QVTNetWorthReportData::reportBarChartItemCount(QVTReportBarChart &)
{
    // The item order is shared by the value, legend and colour callbacks: 0 cash assets, 1 cash
    // liabilities, 2 security assets, 3 security liabilities. A new or moved item has to be
    // changed in each of them.
    return 4;
}

quint64 QVTNetWorthReportData::reportBarChartGroupCount(QVTReportBarChart &)
{
    // The cash assets stand for the length of all four series. The bounds checks and the axis loop
    // test this one size and then index the others, so the series must be filled in step.
    return m_cashAssets.size();
}

double QVTNetWorthReportData::reportBarChartValueForItem(QVTReportBarChart &, quint64 item, quint64 group)
{
    if (group >= m_cashAssets.size())
        return 0;
    const auto &series = item == 0 ? m_cashAssets
                         : item == 1 ? m_cashLiabilities
                         : item == 2 ? m_securityAssets
                                     : m_securityLiabilities;
    return netWorthDouble(series[std::size_t(group)]);
}

QVTReportAxis QVTNetWorthReportData::reportBarChartAxisWithRequestedStepCount(QVTReportBarChart &, quint64)
{
    // Starting both ends at 0 keeps the zero line on the axis even when there are only assets or
    // only debts. Liabilities are held as negative amounts. Cash assets of 300 and securities of
    // 700 with cash liabilities of -400 give a range from -400 to 1000.
    double minimum = 0;
    double maximum = 0;
    for (std::size_t g = 0; g < m_cashAssets.size(); ++g) {
        // Cash and securities are added as exact decimals and converted afterwards, because the
        // axis has to hold the sum of both and not just the larger one.
        minimum = std::min(minimum, netWorthDouble(m_cashLiabilities[g] + m_securityLiabilities[g]));
        maximum = std::max(maximum, netWorthDouble(m_cashAssets[g] + m_securityAssets[g]));
    }
    // The step count asked for by the chart is ignored in favour of a fixed 5.
    return QVTReportAxis(minimum, maximum, 5);
}

QString QVTNetWorthReportData::reportBarChartLegendTitleForItem(QVTReportBarChart &, quint64 item)
{
    switch (item) {
    case 0:
        return netWorthLocalized("Cash Assets");
    case 1:
        return netWorthLocalized("Liabilities");
    case 2:
        return netWorthLocalized("Securities");
    case 3:
        return netWorthLocalized("Security Liabilities");
    default:
        return QString();
    }
}

QColor QVTNetWorthReportData::reportBarChartColorForItem(QVTReportBarChart &chart, quint64 item)
{
    const auto &style = chart.reportStyle();
    if (!style || item > 3)
        return QColor();
    // Even items are assets and odd ones liabilities, and half the item number picks the shade
    // within the family. Items 0 to 3 thus become asset 0, liability 0, asset 1 and liability 1.
    // The pies draw on the same two families by slice index.
    return item % 2 == 0 ? style->assetColor(item / 2) : style->liabilityColor(item / 2);
}

QString QVTNetWorthReportData::reportBarChartLabelForGroup(QVTReportBarChart &, quint64 group)
{
    return labelForGroup(group);
}

QString QVTNetWorthReportData::labelForGroup(quint64 group) const
{
    if (group >= m_balanceDates.size())
        return QString();
    // One calendar serves the short date, the day test and the interval name. Mixing time zones
    // could put a balance date near midnight on different days in the three.
    const mirvo::Calendar reportCalendar = calendar();
    const QDateTime balanceDate = m_balanceDates[std::size_t(group)];
    // The balances are those before the date: the label names the moment before.
    const QDateTime labelDate = balanceDate.addSecs(-1);
    const QString shortDate = netWorthDateText(labelDate, mirvo::DateFormatter::Style::Short, reportCalendar);
    // The boundary test looks at the balance date itself, not at the label date. For months, a
    // balance date of 1 April at midnight gives the label date 31 March, 23:59:59, and the plain
    // name of March. A balance date of 16 April names April and adds the short date of 15 April on
    // a second line, showing that the interval is cut short.
    const QDate day = balanceDate.toTimeZone(reportCalendar.timeZone()).date();
    const QVTFCalendarIntervalType type = bestIntervalType();
    bool onBoundary = false;
    switch (type) {
    case QVTFCalendarIntervalMonth:
        onBoundary = day.day() == 1;
        break;
    case QVTFCalendarIntervalQuarter:
        // Quarters start in months 1, 4, 7 and 10, the ones for which month - 1 divides by 3:
        // April gives 3 % 3 = 0, May gives 4 % 3 = 1.
        onBoundary = day.day() == 1 && (day.month() - 1) % 3 == 0;
        break;
    case QVTFCalendarIntervalYear:
        onBoundary = day.day() == 1 && day.month() == 1;
        break;
    default:
        // Other interval types have no separate name here; the short date of the moment before the
        // balance is the whole label.
        return shortDate;
    }
    const QString name = QVTReportUtilities::displayLabelForDate(labelDate, type, reportCalendar);
    return onBoundary ? name : qvtReportFormat(QStringLiteral("%@\n(%@)"), {name, shortDate});
}

QString QVTNetWorthReportData::reportBarChartLabelForYAxisStep(QVTReportBarChart &, quint64, double value)
{
    return money(value);
}

int QVTNetWorthReportData::reportBarChartSelectionTypeForItem(QVTReportBarChart &, quint64 item, quint64 group)
{
    // The whole group of an interval lights up and is clicked as one.
    return item == QVTReportNotFound || group == QVTReportNotFound ? 0 : 2;
}

void QVTNetWorthReportData::reportBarChartDidClickOnActiveGroup(QVTReportBarChart &chart, quint64 group, quint64,
                                                                QObject *)
{
    // The group number is handed on as the interval index, so the chart's groups must stay in the
    // order of the intervals. A chart without a coordinator has nowhere to push a report, and the
    // click is dropped.
    if (chart.reportCoordinator() && group < m_cashAssets.size())
        drillDownToInterval(*chart.reportCoordinator(), group);
}

// --- the pies -------------------------------------------------------------------------------------

bool QVTNetWorthReportData::isLiabilitiesPie(const QVTReportPieChart &chart) const
{
    // The id alone decides, and whatever is not the liabilities pie is treated as the assets pie.
    // A third pie would silently show assets unless this test is extended.
    return chart.objectId() == QLatin1String(kLiabilitiesPieId);
}

const QList<QVTNetWorthSummaryInfo> &QVTNetWorthReportData::slicesOf(const QVTReportPieChart &chart)
{
    // Count, value, legend and click all read their entries through here, so a slice index means
    // the same entry in each of them.
    return isLiabilitiesPie(chart) ? liabilitiesByAccountTypeSummaryInfos() : assetsByAccountTypeSummaryInfos();
}

QString QVTNetWorthReportData::reportPieChartTitle(QVTReportPieChart &chart)
{
    return isLiabilitiesPie(chart) ? netWorthLocalized("Liabilities by Account Type") : netWorthLocalized("Assets by Account Type");
}

quint64 QVTNetWorthReportData::reportPieChartSliceCount(QVTReportPieChart &chart)
{
    return quint64(slicesOf(chart).size());
}

double QVTNetWorthReportData::reportPieChartValueForSliceIndex(QVTReportPieChart &chart, quint64 slice)
{
    const QList<QVTNetWorthSummaryInfo> &slices = slicesOf(chart);
    if (slice >= quint64(slices.size()))
        return 0;
    // Liabilities are stored as negative amounts: -250 becomes a slice of size 250. The legend
    // does not turn the sign and shows the stored amount.
    const double value = netWorthDouble(slices[qsizetype(slice)].convertedAmount);
    // The liabilities pie is drawn from positive sizes.
    return isLiabilitiesPie(chart) ? -value : value;
}

QColor QVTNetWorthReportData::reportPieChartColorForSliceIndex(QVTReportPieChart &chart, quint64 slice)
{
    const auto &style = chart.reportStyle();
    if (!style)
        return QColor();
    return isLiabilitiesPie(chart) ? style->liabilityColor(slice) : style->assetColor(slice);
}

QString QVTNetWorthReportData::reportPieChartLegendForSliceIndex(QVTReportPieChart &chart, quint64 slice)
{
    const QList<QVTNetWorthSummaryInfo> &slices = slicesOf(chart);
    if (slice >= quint64(slices.size()))
        return QString();
    // The mark comes from the entry's own missing rates, so one account type can be marked while
    // its neighbours are not. An absent converted amount is written as 0, in line with the size of
    // its slice.
    const QVTNetWorthSummaryInfo &info = slices[qsizetype(slice)];
    return qvtReportFormat(QStringLiteral("%@ %@"),
                           {info.title, info.missingRates.markedFigure(
                                            formattedInReportCurrency(info.convertedAmount.value_or(Decimal(0))))});
}

QString QVTNetWorthReportData::reportPieChartNoDataString(QVTReportPieChart &chart)
{
    return isLiabilitiesPie(chart) ? netWorthLocalized("No Liabilities") : netWorthLocalized("No Assets");
}

void QVTNetWorthReportData::reportPieChartDidClickOnActiveSliceIndex(QVTReportPieChart &chart, quint64 slice,
                                                                     QObject *)
{
    const QList<QVTNetWorthSummaryInfo> &slices = slicesOf(chart);
    // The slice is checked against the current list before it is indexed, and its account type
    // rather than its position is passed on, since the drill-down selects by type.
    if (chart.reportCoordinator() && slice < quint64(slices.size()))
        drillDownToAccountType(*chart.reportCoordinator(), slices[qsizetype(slice)].accountType);
}

// --- the balance sheet table ------------------------------------------------------------------

QString QVTNetWorthReportData::titleForReportTable(QVTReportTable &)
{
    if (!m_tableTitle.isNull())
        return m_tableTitle;
    return qvtReportFormat(netWorthLocalized("Balance Sheet as of %@"),
                      {netWorthDateText(displayEndDate(), mirvo::DateFormatter::Style::Short, calendar())});
}

quint64 QVTNetWorthReportData::numberOfRowsInReportTable(QVTReportTable &)
{
    return quint64(netWorthSummaryInfos().size());
}

quint64 QVTNetWorthReportData::numberOfColumnsInReportTable(QVTReportTable &)
{
    // The third column holds amounts converted to the report currency and appears only when
    // several currencies are involved. The column widths and the copied text follow the same test
    // and have to agree with it.
    return isMultiCurrency() ? 3 : 2;
}

double QVTNetWorthReportData::reportTableWidthOfColumn(QVTReportTable &, quint64 column, double)
{
    if (column == 0)
        return 200;
    if (!isMultiCurrency())
        return 0.5;
    return column == 2 ? 0.3 : 0.33;
}

QString QVTNetWorthReportData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const QList<QVTNetWorthSummaryInfo> &rows = netWorthSummaryInfos();
    if (row >= quint64(rows.size()))
        return QString();
    const QVTNetWorthSummaryInfo &info = rows[qsizetype(row)];
    // Rows of other types carry a title only. Their figure cells stay blank even if the entry has
    // amounts.
    const bool figures = info.rowType == QVTNetWorthSummaryInfo::AccountRow ||
                         info.rowType == QVTNetWorthSummaryInfo::GroupTotal ||
                         info.rowType == QVTNetWorthSummaryInfo::CurrencyTotal;
    QString value;
    if (column == 0)
        value = info.title;
    else if (column == 1 && figures)
        value = info.formattedAmount;
    else if (column == 2 && figures)
        value = info.formattedConvertedAmount;
    // A null string becomes an empty one, so the table always receives a real, if blank, value.
    return value.isNull() ? QStringLiteral("") : value;
}

QString QVTNetWorthReportData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    switch (column) {
    case 0:
        return netWorthLocalized("Account");
    case 1:
        return netWorthLocalized("Amount");
    case 2:
        return qvtReportFormat(netWorthLocalized("Total in %@"), {currency() ? currency()->code() : QString()});
    default:
        return QStringLiteral("");
    }
}

QColor QVTNetWorthReportData::reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64, quint64 row)
{
    const QList<QVTNetWorthSummaryInfo> &rows = netWorthSummaryInfos();
    // A row past the end is treated like an account row and so gets the plain white background.
    const qint32 type = row < quint64(rows.size()) ? rows[qsizetype(row)].rowType : QVTNetWorthSummaryInfo::AccountRow;
    const auto &style = table.reportStyle();
    if (style && type == QVTNetWorthSummaryInfo::GroupTotal)
        return style->reportTableSummaryRowBackgroundColor();
    if (style && type == QVTNetWorthSummaryInfo::CurrencyTotal)
        return style->reportTableTotalRowBackgroundColor();
    return QColor(Qt::white);
}

QVTTextAlignment QVTNetWorthReportData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64)
{
    return column == 0 ? QVTTextAlignment::Left : QVTTextAlignment::Right;
}

double QVTNetWorthReportData::reportTableIndentationForColumn(QVTReportTable &, quint64, quint64 row)
{
    const QList<QVTNetWorthSummaryInfo> &rows = netWorthSummaryInfos();
    return row < quint64(rows.size()) && rows[qsizetype(row)].rowType == QVTNetWorthSummaryInfo::AccountRow ? 12 : 0;
}

double QVTNetWorthReportData::reportTableLineThicknessForRow(QVTReportTable &, quint64 row)
{
    const QList<QVTNetWorthSummaryInfo> &rows = netWorthSummaryInfos();
    if (row == 0 || row > quint64(rows.size()))
        return 1;
    return rows[qsizetype(row - 1)].rowType == QVTNetWorthSummaryInfo::GroupTotal ? 2 : 1;
}

double QVTNetWorthReportData::reportTableLineThicknessForColumn(QVTReportTable &, quint64 column)
{
    return column == 1 ? 0 : 1;
}

QVTReportTableCellRange QVTNetWorthReportData::reportTableActiveCellRangeForProposedRange(
    QVTReportTable &, const QVTReportTableCellRange &proposed)
{
    const QList<QVTNetWorthSummaryInfo> &rows = netWorthSummaryInfos();
    // The proposed column does not matter: whichever cell of an account row is proposed, the range
    // starts at column 0 of that row. Headings and totals get the empty range, which matches the
    // click handler, where just account rows lead anywhere.
    const quint64 row = proposed.cellLocation.row;
    if (row < quint64(rows.size()) && rows[qsizetype(row)].rowType == QVTNetWorthSummaryInfo::AccountRow)
        return QVTReportTableCellRangeMake(0, row, 2, 1);
    return QVTReportTableCellRangeEmpty;
}

void QVTNetWorthReportData::reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64, quint64 row, QObject *)
{
    const QList<QVTNetWorthSummaryInfo> &rows = netWorthSummaryInfos();
    if (!table.reportCoordinator() || row >= quint64(rows.size()))
        return;
    const QVTNetWorthSummaryInfo &info = rows[qsizetype(row)];
    // The account can be missing even on an account row, so it is tested along with the row type.
    if (info.rowType == QVTNetWorthSummaryInfo::AccountRow && info.account)
        drillDownToAccount(*table.reportCoordinator(), info.account);
}

quint64 QVTNetWorthReportData::reportTableRegionBreakRowForRowIndex(QVTReportTable &, quint64 rowIndex, quint64 count)
{
    // A page ends before a group's total rather than between its accounts
    // and the total.
    if (count == 0)
        return rowIndex;
    const QList<QVTNetWorthSummaryInfo> &rows = netWorthSummaryInfos();
    // Only the tail of the proposed rows is searched. With rowIndex 10 and count 20, first is 24
    // and last is 28; with count 4 they are 10 and 13, the whole stretch. The early return for
    // count 0 matters because the unsigned subtractions below would otherwise wrap round.
    const quint64 first = count <= 5 ? rowIndex : rowIndex + count - 6;
    const quint64 last = count <= 5 ? rowIndex + count - 1 : rowIndex + count - 2;
    // Walks backwards from last to first, both included, so the latest group total wins. The
    // decrement sits in the test so that the loop also ends when first is 0, where an unsigned row
    // >= first would hold forever.
    for (quint64 row = last + 1; row-- > first;)
        if (row < quint64(rows.size()) && rows[qsizetype(row)].rowType == QVTNetWorthSummaryInfo::GroupTotal)
            return row;
    // With no group total in the searched rows the break falls on first, which is row 24 in the
    // example of 10 and 20.
    return first;
}

std::optional<QString> QVTNetWorthReportData::reportTableAddDataToPasteboard(QVTReportTable &)
{
    return balanceSheetCopyText();
}

QString QVTNetWorthReportData::balanceSheetCopyText()
{
    // This table is never shown. It exists because the header callback takes a table argument, and
    // calling that callback keeps the copied headings equal to the displayed ones.
    QVTReportTable table(QStringLiteral("net_worth_table"));
    const bool multiCurrency = isMultiCurrency();
    QVTFTabularDataWriter writer;
    const quint64 columns = multiCurrency ? 3 : 2;
    for (quint64 column = 0; column < columns; ++column)
        writer.writeColumnValue(reportTableHeaderValueForColumn(table, column), 1);
    writer.writeNewRow(1);

    const QList<QVTNetWorthSummaryInfo> &rows = netWorthSummaryInfos();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVTNetWorthSummaryInfo &row = rows[i];
        const bool accountRow = row.rowType == QVTNetWorthSummaryInfo::AccountRow;
        const bool groupTotal = row.rowType == QVTNetWorthSummaryInfo::GroupTotal;
        const bool currencyTotal = row.rowType == QVTNetWorthSummaryInfo::CurrencyTotal;
        // The span depends on row type and currencies. A group total gets 2 with a single currency
        // and 1 with several. The last row, if it is a currency total, gets 1 + 2 = 3 with several
        // currencies and 1 + 1 = 2 with one. Other titles get 1.
        unsigned titleSpan = groupTotal && !multiCurrency ? 2 : 1;
        if (currencyTotal && i == rows.size() - 1)
            titleSpan += multiCurrency ? 2 : 1;
        writer.writeColumnValue(row.title, titleSpan);
        // An account row writes its amount even when it is null, so the column stays in place and
        // a converted amount after it does not slip to the left. The other rows leave out a null
        // amount altogether.
        if (accountRow)
            writer.writeColumnValue(row.formattedAmount, 1);
        else if (!row.formattedAmount.isNull())
            writer.writeColumnValue(row.formattedAmount, currencyTotal && multiCurrency ? 2 : 1);
        // Headings normally have nothing to convert and are passed over by the null test; the
        // wider span of 2 is left for rows that are neither accounts nor group totals.
        if (multiCurrency && !row.formattedConvertedAmount.isNull())
            writer.writeColumnValue(row.formattedConvertedAmount, accountRow || groupTotal ? 1 : 2);
        writer.writeNewRow(1);
    }
    return writer.string();
}

// --- drill-downs ------------------------------------------------------------------------------------

void QVTNetWorthReportData::drillDownToInterval(QVTReportCoordinator &coordinator, quint64 intervalIndex)
{
    // The layout is fetched first, so that a failure leaves neither a stored subreport nor a
    // half-made page behind.
    auto layout = qvtShippedReportLayout(QStringLiteral("balance_sheet_layout"));
    if (!layout)
        return;
    // The subreport is told what to show, here one interval by its index, and given its data
    // source before it is pushed, so it is fully set up when the coordinator receives it.
    auto sub = std::make_shared<QVTNetWorthReportSubreportData>();
    sub->setUseIntervalDate(true);
    sub->setIntervalIndex(intervalIndex);
    sub->setDataSource(this);
    // The subreport is shared between this list and the coordinator. The entry here keeps it alive
    // even after the coordinator has let go of its own reference.
    m_subreports.push_back(sub);
    coordinator.pushReportLayout(std::move(layout), sub);
}

void QVTNetWorthReportData::drillDownToAccountType(QVTReportCoordinator &coordinator, qint32 accountType)
{
    auto layout = qvtShippedReportLayout(QStringLiteral("balance_sheet_layout"));
    if (!layout)
        return;
    // Same layout and steps as for an interval, but the balance sheet is narrowed by account type
    // and the interval date is left unset.
    auto sub = std::make_shared<QVTNetWorthReportSubreportData>();
    sub->setUseAccountType(true);
    sub->setAccountType(accountType);
    sub->setDataSource(this);
    m_subreports.push_back(sub);
    coordinator.pushReportLayout(std::move(layout), sub);
}

void QVTNetWorthReportData::drillDownToAccount(QVTReportCoordinator &coordinator, QVTPrimaryAccount *account)
{
    auto layout = qvtShippedReportLayout(QStringLiteral("transactions_layout"));
    if (!layout || !account)
        return;
    // The list receives the account's unique id rather than the pointer, so it does not depend on
    // this account object. Unlike the balance sheet subreports it is not added to m_subreports;
    // the coordinator gets the reference.
    auto list = std::make_shared<QVTNetWorthReportLineItemSubreportData>();
    list->setAccountID(account->uniqueID());
    list->setDataSource(this);
    coordinator.pushReportLayout(std::move(layout), list);
}
