/*
 * Hands value and maximum to a cell, which paints them over the whole widget; both setters
 * schedule a repaint.
 */
#include "controls/ExpenseLevelIndicator.h"

#include <QMouseEvent>
#include <QPainter>

ExpenseLevelIndicator::ExpenseLevelIndicator(QWidget *parent)
    : QWidget(parent)
{
}

void ExpenseLevelIndicator::setDoubleValue(double value)
{
    m_cell.setDoubleValue(value);
    const double maximum = m_cell.maxValue();
    // The cell has just taken the expense levels; an exact match replaces them. At 200 that means
    // about 180 and 100 instead of 150 and 200.
    if (value == maximum) {
        const auto [warning, critical] = qvtmIncomeLevels(maximum);
        m_cell.setWarningValue(warning);
        m_cell.setCriticalValue(critical);
    }
    update();
}

void ExpenseLevelIndicator::setMaxValue(double maxValue)
{
    m_cell.setMaxValue(maxValue);
    update();
}

void ExpenseLevelIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell.drawWithFrame(painter, rect());
}

void ExpenseLevelIndicator::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}
