/*
 * Paints spending slices as a pie with a legend to its right. The setters store their value and
 * ask for a repaint, and paintEvent works out everything else from the stored slices and the
 * current size of the widget. Pie and legend walk the slices in the same order and take their
 * colours from colorForSlice, so a swatch matches its slice.
 */
#include "QVTMiniPieChartView.h"

#include "QVTReportStyle.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <numeric>

namespace {

constexpr qreal kMargin = 4;
constexpr qreal kSwatch = 10;
// A slice narrower than this angle has no room for its picture.
constexpr qreal kSmallestPictureSpan = 40;

// Gives a null image when there is no path or the file cannot be read; callers then draw no
// picture, or the swatch in the legend.
QImage pictureOf(const QVTSpendingSummary &slice)
{
    return slice.imagePath.isEmpty() ? QImage() : QImage(slice.imagePath);
}

} // namespace

QVTMiniPieChartView::QVTMiniPieChartView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("miniPieChartView"));
}

void QVTMiniPieChartView::setSlices(std::vector<QVTSpendingSummary> slices)
{
    m_slices = std::move(slices);
    update();
}

void QVTMiniPieChartView::setUsesImages(bool usesImages)
{
    m_usesImages = usesImages;
    update();
}

void QVTMiniPieChartView::setNoDataText(const QString &text)
{
    m_noDataText = text;
    update();
}

// A slice without an account ID gets the neutral colour. The others are coloured by position, so a
// category can change colour when the order changes. The style is built once, at the first use.
QColor QVTMiniPieChartView::colorForSlice(std::size_t slice) const
{
    if (slice < m_slices.size() && m_slices[slice].accountID.isEmpty())
        return QVTReportColorList::neutralColor(); // "Other"
    static const QVTReportStyle style;
    return style.liabilityColor(slice);
}

QRectF QVTMiniPieChartView::pieRect() const
{
    // The pie is a square limited by the height less both margins and by 45 percent of the width,
    // which leaves room for the legend. At 220 by 120 the limits are 112 and 99, so the side is
    // 99. The outer limit of 0 keeps a very low widget from giving a negative side.
    const qreal side = std::max<qreal>(0, std::min<qreal>(height() - 2 * kMargin, width() * 0.45));
    return {kMargin, (height() - side) / 2, side, side};
}

void QVTMiniPieChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF pie = pieRect();
    m_drawnImageCount = 0;
    double total = 0;
    for (const QVTSpendingSummary &slice : m_slices)
        total += slice.amount.toDouble();
    // This return also protects the divisions by total below.
    if (m_slices.empty() || total <= 0) {
        QPen dashed(palette().color(QPalette::Mid), 1, Qt::CustomDashLine);
        dashed.setDashPattern({4, 4});
        painter.setPen(dashed);
        painter.drawEllipse(pie);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRectF(pie.right() + kMargin * 2, 0, width() - pie.right() - kMargin * 3, height()),
                         Qt::AlignVCenter | Qt::TextWordWrap, m_noDataText);
        return;
    }

    // The slices, from twelve o'clock clockwise (Qt counts angles counter-clockwise from three).
    qreal start = 90;
    for (std::size_t i = 0; i < m_slices.size(); ++i) {
        // Negative spans run clockwise. Amounts of 50, 30 and 20 give spans of -180, -108 and -72,
        // starting at 90, -90 and -198 degrees.
        const qreal span = -360.0 * m_slices[i].amount.toDouble() / total;
        QPainterPath path;
        path.moveTo(pie.center());
        path.arcTo(pie, start, span);
        path.closeSubpath();
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(colorForSlice(i));
        painter.drawPath(path);
        const QImage picture = m_usesImages ? pictureOf(m_slices[i]) : QImage();
        if (!picture.isNull() && -span >= kSmallestPictureSpan) {
            // The picture is centred on the slice's middle angle, at 60 percent of the radius. A
            // half pie from 90 degrees has its middle at 0, which is to the right. The sine is
            // subtracted because y grows downwards in a widget.
            const qreal middle = qDegreesToRadians(start + span / 2);
            const qreal reach = pie.width() * 0.3;
            const QPointF at(pie.center().x() + reach * qCos(middle), pie.center().y() - reach * qSin(middle));
            const qreal size = std::min<qreal>(18, pie.width() / 4);
            painter.drawImage(QRectF(at.x() - size / 2, at.y() - size / 2, size, size), picture);
            ++m_drawnImageCount;
        }
        start += span;
    }

    // The legend: swatch or picture, name and share, as many lines as fit.
    const QFontMetrics metrics(font());
    const qreal line = std::max<qreal>(metrics.height(), kSwatch + 2);
    const qreal left = pie.right() + kMargin * 2;
    const qreal textLeft = left + kSwatch + kMargin;
    const qreal textWidth = width() - textLeft - kMargin;
    // The lines are centred in height, but start no higher than the margin. With a height of 120
    // and lines of 16, five slices start at 20; ten would start at -20, so they start at 4 and
    // seven of them fit.
    qreal y = std::max<qreal>(kMargin, (height() - line * qreal(m_slices.size())) / 2);
    for (std::size_t i = 0; i < m_slices.size() && y + line <= height(); ++i, y += line) {
        const QRectF mark(left, y + (line - kSwatch) / 2, kSwatch, kSwatch);
        const QImage picture = m_usesImages ? pictureOf(m_slices[i]) : QImage();
        if (!picture.isNull()) {
            painter.drawImage(mark, picture);
            ++m_drawnImageCount;
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colorForSlice(i));
            painter.drawRect(mark);
        }
        // Each share is rounded by itself, so the legend need not add up to 100: three equal
        // slices show 33 each.
        const int percent = qRound(100.0 * m_slices[i].amount.toDouble() / total);
        const QString text = QStringLiteral("%1 %2%").arg(m_slices[i].title).arg(percent);
        // The swatch leaves the painter without a pen, and text would not be drawn that way.
        // Cutting a long line in the middle keeps the percentage at its end in sight.
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRectF(textLeft, y, textWidth, line), Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(text, Qt::ElideMiddle, int(textWidth)));
    }
}
