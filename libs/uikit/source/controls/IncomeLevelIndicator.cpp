#include "controls/IncomeLevelIndicator.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

IncomeLevelIndicator::IncomeLevelIndicator(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void IncomeLevelIndicator::setDoubleValue(double value)
{
    m_value = value;
    m_warning = double(kIncomeWarningIndicatorValue) * m_maximum;
    m_critical = double(kIncomeCriticalIndicatorValue) * m_maximum;
    update();
}

void IncomeLevelIndicator::setMaxValue(double maximum)
{
    m_maximum = maximum == 0.0 ? 0.001 : maximum;
    update();
}

QColor IncomeLevelIndicator::levelColor(double value, double warning, double critical)
{
    const QColor green(70, 180, 70);
    const QColor yellow(235, 200, 40);
    const QColor red(220, 50, 40);
    if (critical < warning) // income: higher is better
        return value < critical ? red : value < warning ? yellow : green;
    return value >= critical ? red : value >= warning ? yellow : green;
}

void IncomeLevelIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF well = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QColor(150, 150, 150));
    painter.setBrush(QColor(245, 245, 245));
    painter.drawRoundedRect(well, 3, 3);
    const double fraction = m_maximum > 0.0 ? std::clamp(m_value / m_maximum, 0.0, 1.0) : 0.0;
    if (fraction <= 0.0)
        return;
    QRectF bar = well.adjusted(1, 1, -1, -1);
    bar.setWidth(bar.width() * fraction);
    painter.setPen(Qt::NoPen);
    painter.setBrush(levelColor(m_value, m_warning, m_critical));
    painter.drawRoundedRect(bar, 2, 2);
}

void IncomeLevelIndicator::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // the level is shown, never set by clicking
}
