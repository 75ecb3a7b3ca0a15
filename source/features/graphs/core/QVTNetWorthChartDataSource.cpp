/*
 * Feeds the net-worth bar chart from four monthly series copied out of a calculation run. showRun
 * takes over the figures and their start date, and the chart's callbacks then answer from those
 * copies without going back to the run. The item number ties the parts together: 0 and 2 are
 * assets, 1 and 3 liabilities, and the values, axis, legend titles and colours rely on that same
 * order. showRun leaves intervalLength, the calendar, the currency and hasPackage alone, so the
 * owner has to keep them in step with the run.
 */
#include "QVTNetWorthChartDataSource.h"

#include "QVTNetWorthCalculationOperation.h"
#include "QVTReportBarChart.h"
#include "QVTReportStyle.h"

#include "base/QVTFCalendarInterval.h"
#include "base/QVTFNumberFormatter.h"
#include "locale/DateFormatter.h"
#include "locale/Locale.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCurrency.h"

#include <algorithm>
#include <cmath>

using mirvo::Decimal;

namespace {

double toDouble(const Decimal &value)
{
    return value.toString().toDouble();
}

} // namespace

Decimal QVTNetWorthChartDataSource::value(quint64 item, quint64 group) const
{
    const std::vector<Decimal> *series[] = {&cashAssets, &cashLiabilities, &securityAssets, &securityLiabilities};
    // Item numbers above 3 fall back to the security liabilities, which keeps the index inside the
    // array.
    const std::vector<Decimal> &values = *series[std::min<quint64>(item, 3)];
    // A series shorter than the chart shows zero, never a value read past its end.
    return group < values.size() ? values[std::size_t(group)] : Decimal(0);
}

QVTReportAxis QVTNetWorthChartDataSource::axis() const
{
    double minimum = 0;
    double maximum = 0;
    // Cash and securities of a month are added before comparing: cash assets of 500 and security
    // assets of 300 need a maximum of at least 800. The sums are made in Decimal and converted
    // afterwards.
    for (quint64 group = 0; group < intervalLength; ++group) {
        minimum = std::min(minimum, toDouble(value(1, group) + value(3, group)));
        maximum = std::max(maximum, toDouble(value(0, group) + value(2, group)));
    }
    return QVTReportAxis(minimum, maximum, 5);
}

// The group is made signed before 1 is taken off, because group 0 would wrap round as an unsigned
// number. With a start date of 1 March, group 0 reads February and group 1 reads March.
QString QVTNetWorthChartDataSource::labelForGroup(quint64 group) const
{
    if (!hasPackage || !startDate.isValid())
        return QString();
    // Group g holds the positions before its period date: the month before it.
    const QDateTime month =
        dateByAddingInterval(calendar, QVTFCalendarIntervalMonth, qint64(group) - 1, startDate);
    mirvo::DateFormatter names(mirvo::Locale::current());
    names.setDateFormat(QStringLiteral("LLL"));
    // Must match the calendar's zone: midnight on the first, read in a zone further west, would
    // still be the previous month.
    names.setTimeZone(calendar.timeZone());
    return names.format(month);
}

QString QVTNetWorthChartDataSource::labelForYAxisValue(double value) const
{
    QVTFNumberFormatter plain;
    const QVTFNumberFormatter &formatter = baseCurrency ? baseCurrency->currencyFormatter() : plain;
    if (value >= 1000 || value <= -1000) {
        // Cuts toward zero instead of rounding: 12750 reads 12K and -1999 reads -1K.
        const qint64 thousands = qint64(std::trunc(std::trunc(value) / 1000));
        // Changed on a copy, so the currency's own formatter keeps its fraction digits for smaller
        // values.
        QVTFNumberFormatter whole(formatter);
        whole.setDecimalSeparator(QString());
        whole.setAlwaysShowsDecimalSeparator(false);
        whole.setMinimumFractionDigits(0);
        whole.setMaximumFractionDigits(0);
        const QString text = whole.stringFromNumber(Decimal(std::int64_t(thousands)));
        return thousands != 0 && !text.isEmpty() ? text + QLatin1Char('K') : text;
    }
    return formatter.stringFromNumber(Decimal::fromString(QString::number(value, 'f', 2)));
}

QString QVTNetWorthChartDataSource::reportBarChartTitle(QVTReportBarChart &)
{
    return QString(QLatin1String(""));
}

quint64 QVTNetWorthChartDataSource::reportBarChartItemCount(QVTReportBarChart &)
{
    return 4;
}

quint64 QVTNetWorthChartDataSource::reportBarChartGroupCount(QVTReportBarChart &)
{
    return intervalLength;
}

double QVTNetWorthChartDataSource::reportBarChartValueForItem(QVTReportBarChart &, quint64 item, quint64 group)
{
    return toDouble(value(item, group));
}

QVTReportAxis QVTNetWorthChartDataSource::reportBarChartAxisWithRequestedStepCount(QVTReportBarChart &, quint64)
{
    // The step count the chart asks for is ignored; axis() passes a fixed one.
    return axis();
}

QString QVTNetWorthChartDataSource::reportBarChartLegendTitleForItem(QVTReportBarChart &, quint64 item)
{
    // Marked for the translation tools: they are looked up by index below.
    static const char *const titles[] = {QT_TRANSLATE_NOOP("Localizable", "Cash Assets"),
                                         QT_TRANSLATE_NOOP("Localizable", "Cash Liabilities"),
                                         QT_TRANSLATE_NOOP("Localizable", "Sec. Assets"),
                                         QT_TRANSLATE_NOOP("Localizable", "Sec. Liabilities")};
    return item < 4 ? qvtLocalizedString(QString::fromLatin1(titles[item])) : QString(QLatin1String(""));
}

QString QVTNetWorthChartDataSource::reportBarChartLabelForGroup(QVTReportBarChart &, quint64 group)
{
    return labelForGroup(group);
}

QColor QVTNetWorthChartDataSource::reportBarChartColorForItem(QVTReportBarChart &chart, quint64 item)
{
    // A chart without a style gets the colours of a default one. Index 0 is cash and index 1
    // securities, on both sides.
    const std::shared_ptr<QVTReportStyle> style = chart.reportStyle() ? chart.reportStyle()
                                                                      : std::make_shared<QVTReportStyle>();
    switch (item) {
    case 0: return style->assetColor(0);
    case 1: return style->liabilityColor(0);
    case 2: return style->assetColor(1);
    default: return style->liabilityColor(1);
    }
}

QString QVTNetWorthChartDataSource::reportBarChartLabelForYAxisStep(QVTReportBarChart &, quint64, double value)
{
    return labelForYAxisValue(value);
}

void QVTNetWorthChartDataSource::showRun(const QVTNetWorthCalculationOperation &run)
{
    // Fetched once, so the four vectors come from the same copy. Completeness is not checked here;
    // the caller has to ask isComplete() first.
    const QVTNetWorthCalculationOperation::Series series = run.series();
    cashAssets = series.cashAssets;
    cashLiabilities = series.cashLiabilities;
    securityAssets = series.securityAssets;
    securityLiabilities = series.securityLiabilities;
    startDate = run.startDate();
}
