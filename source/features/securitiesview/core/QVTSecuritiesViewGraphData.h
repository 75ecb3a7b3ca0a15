#pragma once

#include "QVTHiLoCloseGraphDataSource.h"

#include "calendar/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

class QVTSecurityPrice;

// One security's price history as the securities view hands it to its
// graph: the prices in date order, their numbers, the month bands and the
// first and last dates. Everything is worked out once when the prices are
// set, so that the graph's reload and every redraw only copy values.
class QVTSecuritiesViewGraphData final : public QVTHiLoCloseGraphDataSource
{
public:
    QVTSecuritiesViewGraphData();

    // The prices in date order (as the security orders them). Months and
    // years are those of the calendar; the band titles name the month in
    // the locale's standalone form ("March 2010").
    void setPrices(const QList<QVTSecurityPrice *> &prices, const mirvo::Calendar &calendar,
                   const QLocale &locale = QLocale());
    const QList<QVTSecurityPrice *> &prices() const { return m_prices; }
    qsizetype count() const { return m_prices.size(); }
    QVTSecurityPrice *priceAtIndex(qint64 index) const;
    // -1 when the price is not in the list.
    qsizetype indexOfPrice(const QVTSecurityPrice *price) const;

    const QList<QVTHiLoCloseDataPoint> &dataPoints() const { return m_points; }
    const QList<QVTHiLoCloseGraphSectionInfo> &sections() const { return m_sections; }
    double maxValue() const { return m_max; }
    double minValue() const { return m_min; }
    // Only a history of two prices or more has them.
    std::optional<QDateTime> firstHistoricalDate() const { return m_first; }
    std::optional<QDateTime> lastHistoricalDate() const { return m_last; }

    // Runs of consecutive prices in one month of one year: a new band
    // begins at the first price and wherever the month or the year differs
    // from that of the band's first price.
    static QList<QVTHiLoCloseGraphSectionInfo> monthSections(const QList<QVTSecurityPrice *> &prices,
                                                             const mirvo::Calendar &calendar, const QLocale &locale);
    static QString sectionTitle(int month, int year, const QLocale &locale);

    // The graph's data source.
    quint64 hiLoCloseGraphNumberOfDataPoints(QVTHiLoCloseGraph *graph) override;
    QVTHiLoCloseDataPoint hiLoCloseGraphDataPointForIndex(QVTHiLoCloseGraph *graph, quint64 index) override;
    double hiLoCloseGraphMaxValue(QVTHiLoCloseGraph *graph) override;
    double hiLoCloseGraphMinValue(QVTHiLoCloseGraph *graph) override;
    quint64 hiLoGraphNumberOfBackgroundSections(QVTHiLoCloseGraph *graph) override;
    QVTHiLoCloseGraphSectionInfo hiLoCloseGraphBackgroundSectionInfoForIndex(QVTHiLoCloseGraph *graph,
                                                                              quint64 index) override;

private:
    QList<QVTSecurityPrice *> m_prices;
    QList<QVTHiLoCloseDataPoint> m_points;
    QList<QVTHiLoCloseGraphSectionInfo> m_sections;
    double m_max = 0;
    double m_min = 0;
    std::optional<QDateTime> m_first;
    std::optional<QDateTime> m_last;
};
