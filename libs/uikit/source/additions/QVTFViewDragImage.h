#pragma once

#include <QImage>
#include <QRect>

class QWidget;

namespace QVTFNSView_Image {

// What `view` shows in `rect` (the view's coordinates), 80 % opaque, to be
// dragged under the pointer. Null for an empty rectangle.
QImage qvtfDragImageForRect(QWidget *view, const QRect &rect);

} // namespace QVTFNSView_Image
