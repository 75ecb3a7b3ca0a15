#pragma once

#include "QVTAttributedString.h"
#include "QVTReportNotFound.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// The detail box of one line at the indicator: a header with the line's
// name and rows of label and value, with a pointer from the line's value.
class QVTReportLineChartViewDetailInfo
{
public:
    // Height of the coloured band behind the title.
    static constexpr double kHeaderHeight = 20;

    quint64 line = 0;
    // The first point of the group the box shows.
    quint64 point = QVTReportNotFound;
    // The pointer's tip: the line's value on the indicator.
    QPointF location;
    QRectF frame;
    QVTAttributedString title;
    // Alternately a row's label and its value.
    QList<QVTAttributedString> details;

    // -1, 0 or 1 as this box's pointer lies above, level with or below the other's.
    int compareLocation(const QVTReportLineChartViewDetailInfo &other) const;
    QPainterPath detailsFramePath() const;
    QPainterPath detailsHeaderFramePath() const;
    // The title centred at the top, then each row's label flush left and
    // its value flush right.
    void drawWithFrame(QPainter &painter, const QRectF &content) const;
};
