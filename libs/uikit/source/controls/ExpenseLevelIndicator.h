#pragma once

#include "controls/ExpenseLevelIndicatorCell.h"

#include <QWidget>

// The control that shows an expense level cell. A value that reaches the
// maximum takes the income levels, so the full bar is coloured as good.
// Clicking it changes nothing.
class ExpenseLevelIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit ExpenseLevelIndicator(QWidget *parent = nullptr);

    const ExpenseLevelIndicatorCell &cell() const { return m_cell; }
    double doubleValue() const { return m_cell.doubleValue(); }
    void setDoubleValue(double value);
    double maxValue() const { return m_cell.maxValue(); }
    // The levels follow at the next value, not here.
    void setMaxValue(double maxValue);

    QSize sizeHint() const override { return QSize(96, 16); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    ExpenseLevelIndicatorCell m_cell;
};
