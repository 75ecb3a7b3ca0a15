#include "QVTReportPagePlaceholderView.h"

#include "QVTReportCoordinator.h"
#include "QVTReportLayout.h"

#include "primary/QVTAccountModelErrors.h"

#include <QPainter>

QVTReportPagePlaceholderView::QVTReportPagePlaceholderView(QVTReportCoordinator &coordinator, QWidget *parent)
    : QWidget(parent), m_coordinator(&coordinator)
{
    setObjectName(QStringLiteral("reportPagePlaceholder"));
    // A letter-sized sheet at natural size.
    setFixedSize(612, 792);
}

QString QVTReportPagePlaceholderView::message() const
{
    if (!m_coordinator || !m_coordinator->reportLayout())
        return qvtLocalizedString(QStringLiteral("This report has no pages"));
    if (m_coordinator->loadingData())
        return qvtLocalizedString(QStringLiteral("Loading…"));
    return qvtLocalizedString(QStringLiteral("The report pages are not available yet"));
}

void QVTReportPagePlaceholderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0xc8, 0xc8, 0xc8));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(QColor(0x70, 0x70, 0x70));
    painter.drawText(rect(), Qt::AlignCenter, message());
}
