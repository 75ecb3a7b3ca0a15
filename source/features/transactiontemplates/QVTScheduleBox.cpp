/*
 * Paints a framed box whose title sits in a filled tab, or in a bar across the whole top, and
 * keeps the colours and switches that steer the painting. Setters store a value and ask for a
 * repaint. titleRect() turns the title, its font and the border width into a rectangle, and
 * paintEvent() builds the bar around it. Measuring and drawing both use titleFont(), so they agree
 * on the text's size.
 */
#include "QVTScheduleBox.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QVTScheduleBox::QVTScheduleBox(QWidget *parent)
    : QWidget(parent)
{
}

void QVTScheduleBox::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void QVTScheduleBox::setBorderWidth(double width)
{
    m_borderWidth = width;
    update();
}

void QVTScheduleBox::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void QVTScheduleBox::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    update();
}

void QVTScheduleBox::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void QVTScheduleBox::setDrawsGradientBackground(bool draws)
{
    m_drawsGradientBackground = draws;
    update();
}

void QVTScheduleBox::setDrawsFullTitleBar(bool draws)
{
    m_drawsFullTitleBar = draws;
    update();
}

void QVTScheduleBox::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QFont QVTScheduleBox::titleFont() const
{
    QFont bold = font();
    bold.setBold(true);
    // One point below the widget's font, but not under 7: 13 gives 12, 7.5 gives 7. A font sized
    // in pixels reports -1 and also gets 7.
    bold.setPointSizeF(std::max(7.0, bold.pointSizeF() - 1));
    return bold;
}

QRectF QVTScheduleBox::titleRect() const
{
    const QFontMetricsF metrics(titleFont());
    const QRectF bounds = rect();
    const double x = bounds.x() + m_borderWidth + 4;
    const double width = std::min(metrics.horizontalAdvance(m_title) + m_borderWidth,
                                  bounds.width() - 2 * (m_borderWidth + 4));
    // The title sits at the top, twice the border's width inside it.
    return QRectF(x, bounds.top() + 2 * m_borderWidth, width, metrics.height());
}

void QVTScheduleBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const double half = m_borderWidth / 2;
    // Whole points, then half a point in, so a 1-point border covers whole pixels.
    const QRectF inset = bounds.adjusted(half, half, -half, -half);
    const QRectF background = QRectF(std::floor(inset.x()), std::floor(inset.y()), std::round(inset.width()),
                                     std::round(inset.height()))
                                  .translated(0.5, 0.5);

    if (m_drawsGradientBackground) {
        QLinearGradient gradient(bounds.bottomLeft(), bounds.topLeft());
        gradient.setColorAt(0, m_gradientStartColor);
        gradient.setColorAt(1, m_gradientEndColor);
        painter.fillRect(bounds, gradient);
    } else {
        painter.fillRect(bounds, m_backgroundColor);
    }

    const QRectF title = titleRect();
    const QColor barColor = m_selected ? palette().color(QPalette::Highlight) : m_borderColor;
    // Comes before the bar, which covers the outline where they meet. No brush is set yet, so only
    // the outline is drawn.
    if (m_selected) {
        painter.setPen(QPen(barColor, 3));
        painter.drawRect(bounds.adjusted(1, 1, -1, -1));
    }

    // The bar reaches as far below the title as the title is below the top.
    const double left = std::trunc(background.x());
    const double top = std::trunc(background.y());
    const double right = std::trunc(background.right());
    // Leaves the same gap right of the title as left of it. With a border of 1, background.x() is
    // 0.5 and title.x() is 5, so a title 60 wide ends the tab at 60 + 9 = 69.
    const double end = std::trunc(left + title.width() + 2 * (title.x() - background.x()));
    const double bottom = std::trunc(title.bottom() + (title.top() - top));
    constexpr double radius = 2;
    QPainterPath bar;
    bar.moveTo(left, bottom);
    // The tab needs 20 more than the title's width; otherwise the bar runs to the right edge. The
    // tab rounds its lower right corner, the full bar its upper right.
    if (background.width() >= title.width() + 20 && !m_drawsFullTitleBar) {
        bar.lineTo(end - radius, bottom);
        bar.quadTo(end, bottom, end, bottom - radius);
        bar.lineTo(end, top);
    } else {
        bar.lineTo(right, bottom);
        bar.lineTo(right, top + radius);
        bar.quadTo(right, top, right - radius, top);
    }
    bar.lineTo(left + radius, top);
    bar.quadTo(left, top, left, top + radius);
    bar.closeSubpath();
    painter.fillPath(bar, barColor);

    // Qt draws a pen of width 0 as a one-pixel line, so a box without a border has to skip this.
    if (m_borderWidth > 0 && !m_selected) {
        painter.setPen(QPen(m_borderColor, m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(background);
    }
    painter.setPen(m_titleColor);
    painter.setFont(titleFont());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont()).elidedText(m_title, Qt::ElideRight, title.width() + 1));
}
