/*
 * Stores a value, a maximum and two levels and paints them with the shared drawBar(). Only
 * setDoubleValue() works out the levels, so after a new maximum the bar's length changes at once
 * but its colour follows the old levels until a value is set.
 */
#include "controls/IncomeLevelIndicator.h"

#include "controls/ExpenseLevelIndicatorCell.h"

#include <QMouseEvent>
#include <QPainter>

#include <tuple>

IncomeLevelIndicator::IncomeLevelIndicator(QWidget *parent) : QWidget(parent)
{
    // The width takes spare room while the height stays at the hint's 16.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void IncomeLevelIndicator::setDoubleValue(double value)
{
    m_value = value;
    std::tie(m_warning, m_critical) = qvtmIncomeLevels(m_maximum);
    update();
}

void IncomeLevelIndicator::setMaxValue(double maximum)
{
    m_maximum = ExpenseLevelIndicatorCell::storedMaximum(maximum);
    update();
}

void IncomeLevelIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ExpenseLevelIndicatorCell::drawBar(painter, QRectF(rect()), m_value, m_maximum, m_warning, m_critical);
}

void IncomeLevelIndicator::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // the level is shown, never set by clicking
}
