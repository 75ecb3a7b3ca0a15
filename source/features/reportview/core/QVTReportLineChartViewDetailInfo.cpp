/*
 * Gives a detail box its outline, its header shape, its vertical order among other boxes and its
 * text. The shapes come from the frame, which must be placed first, while the text goes into a
 * rectangle the caller passes.
 */
#include "QVTReportLineChartViewDetailInfo.h"

#include "QVTWrappedAttributedString.h"

int QVTReportLineChartViewDetailInfo::compareLocation(const QVTReportLineChartViewDetailInfo &other) const
{
    if (location.y() < other.location.y())
        return -1;
    if (location.y() > other.location.y())
        return 1;
    return 0;
}

QPainterPath QVTReportLineChartViewDetailInfo::detailsFramePath() const
{
    QPainterPath path;
    path.addRoundedRect(frame, 5, 5);
    return path;
}

QPainterPath QVTReportLineChartViewDetailInfo::detailsHeaderFramePath() const
{
    QPainterPath path;
    // Uses the same corner radius as the frame, so the upper corners coincide.
    path.addRoundedRect(QRectF(frame.x(), frame.y(), frame.width(), kHeaderHeight), 5, 5);
    return path;
}

void QVTReportLineChartViewDetailInfo::drawWithFrame(QPainter &painter, const QRectF &content) const
{
    const QVTWrappedAttributedString titleText(title, 0);
    const double titleWidth = titleText.naturalWidth();
    const double titleHeight = titleText.height();
    titleText.draw(painter, QRectF(content.x() + (content.width() - (titleWidth + 4)) / 2 + 2, content.y() - 2,
                                   titleWidth + 4, titleHeight));
    double rowTop = content.y() - 2 + titleHeight;
    // Takes entries in pairs; a last label without a value is not drawn, so 5 entries give 2 rows.
    for (qsizetype k = 0; k + 1 < details.size(); k += 2) {
        const QVTWrappedAttributedString label(details.at(k), 0);
        const QVTWrappedAttributedString value(details.at(k + 1), 0);
        // The taller of the two texts sets the row's height, so the next row clears both.
        const double rowHeight = std::max(label.height(), value.height());
        label.draw(painter, QRectF(content.x() + 2, rowTop, label.naturalWidth() + 4, rowHeight));
        const double valueWidth = value.naturalWidth();
        value.draw(painter, QRectF(content.right() - (valueWidth + 4) + 2, rowTop, valueWidth + 4, rowHeight));
        rowTop += rowHeight;
    }
}
