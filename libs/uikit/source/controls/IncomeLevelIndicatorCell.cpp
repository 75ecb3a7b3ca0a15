/*
 * Supplies the income levels; the inherited value setter and row painting pick them up through the
 * virtual call.
 */
#include "controls/IncomeLevelIndicatorCell.h"

IncomeLevelIndicatorCell::IncomeLevelIndicatorCell(QObject *parent)
    : ExpenseLevelIndicatorCell(parent)
{
}

std::pair<double, double> IncomeLevelIndicatorCell::levelsForValue(double, double maximum) const
{
    return qvtmIncomeLevels(maximum);
}
