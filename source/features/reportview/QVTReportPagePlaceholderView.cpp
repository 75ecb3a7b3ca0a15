/*
 * Paints one white sheet with a grey outline and a single centred line of text. Its size is fixed.
 */
#include "QVTReportPagePlaceholderView.h"

#include "primary/QVTAccountModelErrors.h"

#include <QPainter>

QVTReportPagePlaceholderView::QVTReportPagePlaceholderView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reportPagePlaceholder"));
    // A letter-sized sheet at natural size.
    setFixedSize(612, 792);
}

QString QVTReportPagePlaceholderView::message() const
{
    return qvtLocalizedString(QStringLiteral("This kind of report has no content"));
}

void QVTReportPagePlaceholderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0xc8, 0xc8, 0xc8));
    // A one-pixel outline reaches one pixel past the rectangle's width and height; untrimmed, its
    // right and bottom edges would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(QColor(0x70, 0x70, 0x70));
    painter.drawText(rect(), Qt::AlignCenter, message());
}
