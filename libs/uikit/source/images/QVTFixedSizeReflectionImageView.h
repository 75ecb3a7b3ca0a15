#pragma once

#include "images/QVTReflectedImageView.h"

// A reflected image view that shows every image at its own size: the image
// is scaled, in its proportions, to fit the view before its reflection is
// added, so a small picture fills the well as a large one does. The view's
// size is taken when the reflection is made, at the first drawing after an
// image is set.
class QVTFixedSizeReflectionImageView : public QVTReflectedImageView
{
    Q_OBJECT

public:
    explicit QVTFixedSizeReflectionImageView(QWidget *parent = nullptr);

protected:
    QSize reflectionFitSize() const override { return size(); }
};
