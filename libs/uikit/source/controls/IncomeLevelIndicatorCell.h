#pragma once

#include "controls/ExpenseLevelIndicatorCell.h"

// The expense level cell with the income levels: warning at 0.9 and critical
// at 0.5 of the maximum, so the bar is red while it is short of half the goal
// and green once it passes nine tenths. A value that reaches the maximum
// still shows the check mark.
class IncomeLevelIndicatorCell : public ExpenseLevelIndicatorCell
{
    Q_OBJECT

public:
    explicit IncomeLevelIndicatorCell(QObject *parent = nullptr);

    std::pair<double, double> levelsForValue(double value, double maximum) const override;
};
