/*
 * Reuses all of the base box's painting and only replaces the two colours its constructor has set.
 */
#include "views/QVTDarkGrayBackgroundBox.h"

QVTDarkGrayBackgroundBox::QVTDarkGrayBackgroundBox(QWidget *parent)
    : QVTGrayBackgroundBox(parent)
{
    setGradientEndColor(QColor::fromRgbF(0.94f, 0.94f, 0.94f, 1.0f));
    setGradientStartColor(QColor::fromRgbF(0.82f, 0.82f, 0.82f, 1.0f));
}
