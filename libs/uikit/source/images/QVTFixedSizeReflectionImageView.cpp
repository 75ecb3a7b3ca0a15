/*
 * Only passes the parent on; the scaling hangs on the reflectionFitSize() override.
 */
#include "images/QVTFixedSizeReflectionImageView.h"

QVTFixedSizeReflectionImageView::QVTFixedSizeReflectionImageView(QWidget *parent)
    : QVTReflectedImageView(parent)
{
}
