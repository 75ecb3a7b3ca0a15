#include "QVTAccountOverviewPrintOperation.h"

#include "QVTAccountOverviewPageView.h"

#include <QPagedPaintDevice>
#include <QPainter>

int QVTAccountOverviewPrintOperation::printPages(QPainter &painter, QPagedPaintDevice &device)
{
    // The painter starts in device pixels of the printable area; the page
    // is drawn in points.
    const qreal scale = device.logicalDpiX() / 72.0;
    painter.scale(scale, scale);
    const QSizeF printable(device.width() / scale, device.height() / scale);
    QVTAccountOverviewPageView::paintContents(painter, printable, m_report);
    return 1;
}
