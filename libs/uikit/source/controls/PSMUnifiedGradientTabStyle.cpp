/*
 * Works out where the parts of a tab go and paints the tabs and the bar behind them. Drawing runs
 * from drawTabBar() through drawTabCell() to drawInteriorWithTabCell(), each layer covering the
 * one before. The part rectangles, the tab widths and the title's rectangle are added up
 * separately from the same insets and gaps, so moving or resizing a part means changing them
 * together. The normal close image sets the space reserved for the button, whichever of its images
 * is painted.
 */
#include "controls/PSMUnifiedGradientTabStyle.h"

#include "support/QVTMNamedImage.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace PSMUnifiedGradientTabStyleDetail {

// Kept free at both ends of a tab; kGap separates neighbouring parts.
constexpr qreal kInset = 6;
constexpr qreal kGap = 4;
constexpr qreal kIconSize = 16;
constexpr qreal kIndicatorSize = 16;
constexpr qreal kMinimumTitleWidth = 30;
// Twice the corner radius of 7 used in drawing, which gives the counter fully round ends.
constexpr qreal kCounterHeight = 14;
constexpr qreal kCounterMinimumWidth = 20;
constexpr qreal kMaximumCornerRadius = 6;

QColor white(float level, float alpha)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

// A vertical gradient over the path's bounds, start colour at the top.
void fillWithGradient(QPainter &painter, const QPainterPath &path, const PSMUnifiedGradientTabStyle::Fill &fill)
{
    const QRectF bounds = path.boundingRect();
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, fill.start);
    gradient.setColorAt(1, fill.end);
    painter.fillPath(path, gradient);
}

} // namespace PSMUnifiedGradientTabStyleDetail

PSMUnifiedGradientTabStyle::PSMUnifiedGradientTabStyle()
    : m_closeButton(qvtmNamedImage(QStringLiteral("AquaTabClose_Front")))
    , m_closeButtonDown(qvtmNamedImage(QStringLiteral("AquaTabClose_Front_Pressed")))
    , m_closeButtonOver(qvtmNamedImage(QStringLiteral("AquaTabClose_Front_Rollover")))
    , m_addTabButton(qvtmNamedImage(QStringLiteral("AquaTabNew")))
    , m_addTabButtonPressed(qvtmNamedImage(QStringLiteral("AquaTabNewPressed")))
    , m_addTabButtonRollover(qvtmNamedImage(QStringLiteral("AquaTabNewRollover")))
{
}

QRectF PSMUnifiedGradientTabStyle::closeButtonRectForTabCell(const PSMTabCellDescription &cell) const
{
    using namespace PSMUnifiedGradientTabStyleDetail;
    // A suppressed button still gets a rectangle here, although icon and title move into its
    // place. Whoever needs to know whether it is visible has to ask showsCloseButton().
    if (!cell.hasCloseButton)
        return QRectF();
    return QRectF(cell.frame.topLeft() + QPointF(kInset, 4), m_closeButton.size());
}

QRectF PSMUnifiedGradientTabStyle::iconRectForTabCell(const PSMTabCellDescription &cell) const
{
    using namespace PSMUnifiedGradientTabStyleDetail;
    if (!cell.hasIcon())
        return QRectF();
    QRectF rect(cell.frame.topLeft() + QPointF(kInset, 4), QSizeF(kIconSize, kIconSize));
    // With a close image 14 wide, the icon's offset grows from 6 to 6 + 14 + 4 = 24.
    if (cell.showsCloseButton())
        rect.translate(m_closeButton.width() + kGap, 0);
    return rect;
}

QRectF PSMUnifiedGradientTabStyle::indicatorRectForTabCell(const PSMTabCellDescription &cell) const
{
    using namespace PSMUnifiedGradientTabStyleDetail;
    if (!cell.indicatorVisible)
        return QRectF();
    // In a tab from 0 to 120 this spans 98 to 114.
    return QRectF(cell.frame.right() - kInset - kIndicatorSize, cell.frame.y() + 2, kIndicatorSize, kIndicatorSize);
}

QRectF PSMUnifiedGradientTabStyle::objectCounterRectForTabCell(const PSMTabCellDescription &cell) const
{
    using namespace PSMUnifiedGradientTabStyleDetail;
    if (cell.count == 0)
        return QRectF();
    const qreal textWidth = QFontMetricsF(objectCountFont()).horizontalAdvance(objectCountText(cell.count));
    // Text 7 wide would need 15 and gets the minimum of 20; text 20 wide gets 28.
    const qreal width = std::max(textWidth + 8, kCounterMinimumWidth);
    QRectF rect(cell.frame.right() - kInset - width, cell.frame.y() + 4, width, kCounterHeight);
    // In a tab 120 wide, a counter 20 wide moves from 94 to 74, so it ends 4 short of the
    // indicator at 98.
    if (cell.indicatorVisible)
        rect.translate(-kIndicatorSize - kGap, 0);
    return rect;
}

// Adds up the parts from left to right. A tab with a close image 14 wide, an icon and a title
// width of 30 needs 6 + 18 + 20 + 30 + 6 = 80.
qreal PSMUnifiedGradientTabStyle::widthWithTitle(const PSMTabCellDescription &cell, qreal titleWidth) const
{
    using namespace PSMUnifiedGradientTabStyleDetail;
    qreal width = kInset;
    if (cell.showsCloseButton())
        width += m_closeButton.width() + kGap;
    if (cell.hasIcon())
        width += kIconSize + kGap;
    width += titleWidth;
    if (cell.count > 0)
        width += objectCounterRectForTabCell(cell).width() + kGap;
    if (cell.indicatorVisible)
        width += kIndicatorSize + kGap;
    width += kInset;
    // Rounded up, so that a fractional text width never makes the tab too narrow.
    return std::ceil(width);
}

qreal PSMUnifiedGradientTabStyle::minimumWidthOfTabCell(const PSMTabCellDescription &cell) const
{
    return widthWithTitle(cell, PSMUnifiedGradientTabStyleDetail::kMinimumTitleWidth);
}

qreal PSMUnifiedGradientTabStyle::desiredWidthOfTabCell(const PSMTabCellDescription &cell) const
{
    // Measured in the font the title is painted in. At this width labelRect() comes out at least 6
    // wider than the title, so the title is not elided.
    return widthWithTitle(cell, QFontMetricsF(titleFont()).horizontalAdvance(cell.title));
}

QString PSMUnifiedGradientTabStyle::objectCountText(int count)
{
    QLocale locale;
    // Some locales, such as the C locale, leave group separators out by default; clearing the
    // option brings them back.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(count);
}

QFont PSMUnifiedGradientTabStyle::objectCountFont()
{
    // Used both to measure the counter and to paint it; if the two differed, the text could
    // outgrow its capsule.
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

QFont PSMUnifiedGradientTabStyle::titleFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

QRectF PSMUnifiedGradientTabStyle::tabRect(const QRectF &cellFrame)
{
    // The half-point shifts centre a stroke one wide on whole pixels. A frame of 100 by 22 at the
    // origin gives sides at 0.5 and 99.5 and a bottom at 21.5, in line with the bar's lower line
    // when the bar is as high.
    return QRectF(cellFrame.x() + 0.5, cellFrame.y() - 0.5, cellFrame.width() - 1, cellFrame.height());
}

qreal PSMUnifiedGradientTabStyle::cornerRadius(const QRectF &tabRect)
{
    // Half the smaller side keeps the two upper arcs from overlapping in a very narrow tab.
    return std::min(PSMUnifiedGradientTabStyleDetail::kMaximumCornerRadius,
                    std::min(tabRect.width(), tabRect.height()) / 2);
}

QPainterPath PSMUnifiedGradientTabStyle::tabPath(const QRectF &cellFrame)
{
    const QRectF tab = tabRect(cellFrame);
    const qreal r = cornerRadius(tab);
    // Rounded at the two upper corners, square at the bottom.
    QPainterPath path;
    path.moveTo(tab.left(), tab.top() + r);
    // Qt counts angles counter-clockwise from three o'clock, so this runs clockwise from the left
    // side at 180 to the top at 90.
    path.arcTo(QRectF(tab.left(), tab.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(tab.right() - r, tab.top());
    // Continues from the top at 90 down to the right side at 0.
    path.arcTo(QRectF(tab.right() - 2 * r, tab.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(tab.right(), tab.bottom());
    path.lineTo(tab.left(), tab.bottom());
    path.closeSubpath();
    return path;
}

PSMUnifiedGradientTabStyle::Fill PSMUnifiedGradientTabStyle::tabFill(bool selected, bool highlighted)
{
    using PSMUnifiedGradientTabStyleDetail::white;
    // Selection wins over the mouse highlight. Both of those fills are opaque, while the resting
    // one lets the bar's gradient show through.
    if (selected)
        return {white(0.91f, 1), white(0.791f, 1)};
    if (highlighted)
        return {white(0.70f, 1), white(0.73f, 1)};
    return {white(0.71f, 0.6f), white(0.79f, 0.7f)};
}

PSMUnifiedGradientTabStyle::Fill PSMUnifiedGradientTabStyle::barFill()
{
    return {QColor::fromRgbF(214 / 255.0f, 221 / 255.0f, 229 / 255.0f, 0.9f),
            QColor::fromRgbF(201 / 255.0f, 210 / 255.0f, 226 / 255.0f, 1.0f)};
}

QRectF PSMUnifiedGradientTabStyle::labelRect(const PSMTabCellDescription &cell, qreal titleHeight) const
{
    using namespace PSMUnifiedGradientTabStyleDetail;
    const QRectF &frame = cell.frame;
    // Walks past the close button and icon as the width sum does. In a tab 120 wide with only a
    // close image 14 wide, the position reaches 24 and the title's rectangle runs from 20 to 116.
    qreal position = frame.x() + kInset;
    if (cell.showsCloseButton())
        position += m_closeButton.width() + kGap;
    if (cell.hasIcon())
        position += iconRectForTabCell(cell).width() + kGap;
    QRectF rect;
    // QRectF::setX() and setY() move one edge and keep the opposite one, which changes the size,
    // so width and height have to be set after them.
    rect.setX(position - kGap);
    rect.setWidth(frame.width() - (rect.x() - frame.x()) - kGap);
    // Centred, then raised by one: a title 14 high in a tab 22 high starts at 3.
    rect.setY(frame.y() + (frame.height() - titleHeight) / 2 - 1);
    rect.setHeight(titleHeight);
    // The 20 is the indicator's 16 plus the gap of 4.
    if (cell.indicatorVisible)
        rect.setWidth(rect.width() - 20);
    if (cell.count > 0)
        rect.setWidth(rect.width() - (objectCounterRectForTabCell(cell).width() + kGap));
    return rect;
}

void PSMUnifiedGradientTabStyle::drawTabBar(QPainter &painter, const QRectF &rect,
                                            const QList<PSMTabCellDescription> &cells,
                                            const QString &placeholder) const
{
    painter.save();
    QPainterPath background;
    // Stops one short of the bottom, leaving the last row to the line drawn half a point above the
    // edge.
    background.addRect(QRectF(rect.x(), rect.y(), rect.width(), rect.height() - 1));
    PSMUnifiedGradientTabStyleDetail::fillWithGradient(painter, background, barFill());
    painter.setPen(QPen(strokeColor(), 1));
    painter.drawLine(QPointF(rect.x(), rect.bottom() - 0.5), QPointF(rect.right(), rect.bottom() - 0.5));
    // The placeholder appears only while there are no tabs.
    if (cells.isEmpty()) {
        QFont font = QApplication::font();
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(rect.adjusted(0, 4, 0, 0), Qt::AlignCenter, placeholder);
    }
    for (const PSMTabCellDescription &cell : cells)
        drawTabCell(painter, cell);
    painter.restore();
}

void PSMUnifiedGradientTabStyle::drawTabCell(QPainter &painter, const PSMTabCellDescription &cell) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = tabPath(cell.frame);
    // Filled before it is outlined, as the fill would otherwise cover the inner half of the
    // stroke.
    PSMUnifiedGradientTabStyleDetail::fillWithGradient(painter, path, tabFill(cell.selected, cell.highlighted));
    painter.setPen(QPen(strokeColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // Restored first, so the interior starts from the caller's painter settings and turns on
    // antialiasing where it needs it.
    painter.restore();
    drawInteriorWithTabCell(painter, cell);
}

void PSMUnifiedGradientTabStyle::drawInteriorWithTabCell(QPainter &painter, const PSMTabCellDescription &cell) const
{
    painter.save();
    if (cell.showsCloseButton()) {
        // A pressed button keeps its pressed image even while the mouse is over it.
        const QPixmap &image = cell.closeButtonPressed ? m_closeButtonDown
                             : cell.closeButtonOver  ? m_closeButtonOver
                                                     : m_closeButton;
        painter.drawPixmap(closeButtonRectForTabCell(cell).topLeft(), image);
    }
    // The whole icon is scaled into the 16 by 16 rectangle, whatever its own size.
    if (cell.hasIcon())
        painter.drawPixmap(iconRectForTabCell(cell), cell.icon, QRectF(cell.icon.rect()));
    if (cell.count > 0) {
        const QRectF counter = objectCounterRectForTabCell(cell);
        QPainterPath capsule;
        // The capsule sits one point higher than the measured rectangle and the text half a point
        // lower, so the two are shifted separately.
        capsule.addRoundedRect(counter.translated(0, -1), 7, 7);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsule, PSMUnifiedGradientTabStyleDetail::white(0.3f, 0.6f));
        painter.setFont(objectCountFont());
        painter.setPen(objectCountColor());
        painter.drawText(counter.translated(0.25, 0.5), Qt::AlignCenter, objectCountText(cell.count));
    }
    if (cell.indicatorVisible) {
        // A still spinner: three quarters of a ring.
        const QRectF ring = indicatorRectForTabCell(cell).adjusted(3, 3, -3, -3);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(titleColor(), 2, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree: from twelve o'clock clockwise through 270 degrees
        // to nine o'clock, leaving the upper left quarter open.
        painter.drawArc(ring, 90 * 16, -270 * 16);
    }
    const QFontMetricsF metrics(titleFont());
    const QRectF label = labelRect(cell, metrics.height());
    // Shortened once to the width left by the other parts, so both copies below show the same
    // text.
    const QString title = metrics.elidedText(cell.title, Qt::ElideRight, label.width());
    painter.setFont(titleFont());
    // An etched copy one point lower, then the title itself.
    painter.setPen(cell.selected ? QColor(Qt::white) : PSMUnifiedGradientTabStyleDetail::white(0.9f, 0.95f));
    painter.drawText(label.translated(0, 1), Qt::AlignCenter, title);
    painter.setPen(titleColor());
    painter.drawText(label, Qt::AlignCenter, title);
    painter.restore();
}
