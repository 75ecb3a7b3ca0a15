/*
 * Gives the inherited gradient a darker start grey, 0.82, and a lighter end grey, 0.92.
 */
#include "views/QVTReverseGrayBackgroundBox.h"

QVTReverseGrayBackgroundBox::QVTReverseGrayBackgroundBox(QWidget *parent)
    : QVTGrayBackgroundBox(parent)
{
    setGradientEndColor(QColor::fromRgbF(0.92f, 0.92f, 0.92f, 1.0f));
    setGradientStartColor(QColor::fromRgbF(0.82f, 0.82f, 0.82f, 1.0f));
}
