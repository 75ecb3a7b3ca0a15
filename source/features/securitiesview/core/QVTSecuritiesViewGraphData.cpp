/*
 * Prepares a price history for a graph and answers the graph's questions from the prepared values.
 * Setting the prices replaces the points, extremes, month bands and end dates together, so they
 * describe the same list, and the data source methods only read them. The price pointers are kept
 * but not owned.
 */
#include "QVTSecuritiesViewGraphData.h"

#include "QVTHiLoCloseGraphPriceValues.h"

#include "securities/QVTSecurityPrice.h"

#include <QTimeZone>

QVTSecuritiesViewGraphData::QVTSecuritiesViewGraphData() = default;

void QVTSecuritiesViewGraphData::setPrices(const QList<QVTSecurityPrice *> &prices, const mirvo::Calendar &calendar,
                                           const QLocale &locale)
{
    m_prices = prices;
    m_points.clear();
    m_points.reserve(prices.size());
    // A null price still gets a default point, so an index means the same entry in the prices, the
    // points and the bands.
    for (const QVTSecurityPrice *price : prices)
        m_points.append(price ? QVTHiLoCloseGraphPriceValues::dataPoint(*price) : QVTHiLoCloseDataPoint());
    m_max = QVTHiLoCloseGraphPriceValues::maxValue(prices);
    m_min = QVTHiLoCloseGraphPriceValues::minValue(prices);
    m_sections = monthSections(prices, calendar, locale);
    if (prices.size() >= 2 && prices.first() && prices.last()) {
        m_first = prices.first()->date();
        m_last = prices.last()->date();
    } else {
        // Clears the dates of an earlier, longer history, which would otherwise outlive it.
        m_first.reset();
        m_last.reset();
    }
}

QVTSecurityPrice *QVTSecuritiesViewGraphData::priceAtIndex(qint64 index) const
{
    return index >= 0 && index < m_prices.size() ? m_prices.at(qsizetype(index)) : nullptr;
}

qsizetype QVTSecuritiesViewGraphData::indexOfPrice(const QVTSecurityPrice *price) const
{
    // Without this test a null argument would match a null entry of the list.
    if (!price)
        return -1;
    return m_prices.indexOf(const_cast<QVTSecurityPrice *>(price));
}

QString QVTSecuritiesViewGraphData::sectionTitle(int month, int year, const QLocale &locale)
{
    // The year goes in as a plain number, so it gets no group separator: 2010, not 2,010.
    return QStringLiteral("%1 %2").arg(locale.standaloneMonthName(month, QLocale::LongFormat)).arg(year);
}

QList<QVTHiLoCloseGraphSectionInfo> QVTSecuritiesViewGraphData::monthSections(const QList<QVTSecurityPrice *> &prices,
                                                                              const mirvo::Calendar &calendar,
                                                                              const QLocale &locale)
{
    QList<QVTHiLoCloseGraphSectionInfo> sections;
    const QTimeZone zone = calendar.timeZone();
    int month = 0;
    int year = 0;
    quint64 start = 0;
    // Ends the band that runs from start up to, but not including, end. An empty run adds nothing,
    // which covers the call at the first price and the one for an empty list.
    const auto close = [&](quint64 end) {
        if (end > start)
            sections.append({{start, end - start}, sectionTitle(month, year, locale)});
    };
    for (qsizetype i = 0; i < prices.size(); ++i) {
        const QDateTime when = prices.at(i) ? prices.at(i)->date() : QDateTime();
        // The date is taken in the calendar's zone, since that can change the month: 23:30 UTC on
        // 31 March is already 1 April one hour further east. A null price or invalid date counts
        // as month 0 of year 0 and so never joins a real month's band.
        const QDate day = when.isValid() ? when.toTimeZone(zone).date() : QDate();
        const int priceMonth = day.isValid() ? day.month() : 0;
        const int priceYear = day.isValid() ? day.year() : 0;
        if (i == 0 || priceMonth != month || priceYear != year) {
            close(quint64(i));
            start = quint64(i);
            month = priceMonth;
            year = priceYear;
        }
    }
    // No change of month follows the last run, so it is closed here. Two prices in January and one
    // in February give the ranges {0, 2} and {2, 1}.
    close(quint64(prices.size()));
    return sections;
}

quint64 QVTSecuritiesViewGraphData::hiLoCloseGraphNumberOfDataPoints(QVTHiLoCloseGraph *)
{
    return quint64(m_points.size());
}

QVTHiLoCloseDataPoint QVTSecuritiesViewGraphData::hiLoCloseGraphDataPointForIndex(QVTHiLoCloseGraph *, quint64 index)
{
    // An index past the end gives a default point instead of reading outside the list.
    return index < quint64(m_points.size()) ? m_points.at(qsizetype(index)) : QVTHiLoCloseDataPoint();
}

double QVTSecuritiesViewGraphData::hiLoCloseGraphMaxValue(QVTHiLoCloseGraph *)
{
    return m_max;
}

double QVTSecuritiesViewGraphData::hiLoCloseGraphMinValue(QVTHiLoCloseGraph *)
{
    return m_min;
}

quint64 QVTSecuritiesViewGraphData::hiLoGraphNumberOfBackgroundSections(QVTHiLoCloseGraph *)
{
    return quint64(m_sections.size());
}

QVTHiLoCloseGraphSectionInfo QVTSecuritiesViewGraphData::hiLoCloseGraphBackgroundSectionInfoForIndex(QVTHiLoCloseGraph *,
                                                                                                     quint64 index)
{
    return index < quint64(m_sections.size()) ? m_sections.at(qsizetype(index)) : QVTHiLoCloseGraphSectionInfo();
}
