/*
 * Paints a vertical scale: a tinted background, an axis line on the right edge, and ticks with
 * labels. It stores no scale but asks the linked graph's model for ticks at each paint, so a
 * change of the axis must also repaint this widget. Without a graph it stops after the axis line.
 */
#include "QVTHiLoCloseGraphRulerView.h"

#include "QVTHiLoCloseGraph.h"
#include "QVTHiLoCloseGraphModel.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

QVTHiLoCloseGraphRulerView::QVTHiLoCloseGraphRulerView(QWidget *parent)
    : QWidget(parent)
{
}

void QVTHiLoCloseGraphRulerView::setGraphView(QVTHiLoCloseGraph *graph)
{
    // Held in a QPointer, which turns null when the graph is destroyed.
    m_graphView = graph;
    update();
}

QSize QVTHiLoCloseGraphRulerView::sizeHint() const
{
    return {kRuleThickness, 100};
}

void QVTHiLoCloseGraphRulerView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QColor band(242, 246, 247);
    const QColor gray(128, 128, 128);

    painter.fillRect(event->rect(), palette().window());
    // Opaque at the right edge, beside the graph, fading towards the left.
    QLinearGradient gradient(width(), 0, 0, 0);
    gradient.setColorAt(0, band);
    QColor faded = band;
    faded.setAlphaF(0.7f);
    gradient.setColorAt(1, faded);
    painter.fillRect(event->rect(), gradient);

    // The ticks follow the whole ruler, not the redrawn strip, so that a
    // partial redraw puts them where a full one does.
    const double h = height();
    const int axisX = width() - 1;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(axisX, 0, 1, height()), gray);
    if (!m_graphView)
        return;

    QFont labelFont = font();
    labelFont.setPointSizeF(9);
    painter.setFont(labelFont);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QList<QVTHiLoCloseGraphRulerTick> ticks = m_graphView->model().rulerTicks(h, locale());
    for (const QVTHiLoCloseGraphRulerTick &tick : ticks) {
        // Ticks count y from the bottom: at height 300, y 15 lands on row 285.
        const int tickRow = int(std::floor(h - tick.y));
        painter.fillRect(QRect(axisX - 2, tickRow, 3, 1), gray);
        painter.setPen(gray);
        // The box reaches 7 above and below the tick, so centring lines the label up with it;
        // ending 4 short of the right edge clears the 3-pixel tick.
        painter.drawText(QRectF(0, h - (tick.y + 7), width() - 4, 14), Qt::AlignRight | Qt::AlignVCenter, tick.label);
    }
}
