#include "QVTTransactionEditorAdjustDetailsView.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

QVTTransactionEditorAdjustDetailsView::QVTTransactionEditorAdjustDetailsView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("adjustDetailsView"));
    setFixedHeight(kBarHeight);
    // Qt has no resize-down-only cursor: the up-down one from the start.
    setCursor(Qt::SizeVerCursor);
}

void QVTTransactionEditorAdjustDetailsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    QLinearGradient background(bounds.topLeft(), bounds.bottomLeft());
    background.setColorAt(0, QColor::fromRgbF(0.94f, 0.94f, 0.94f));
    background.setColorAt(1, QColor::fromRgbF(0.80f, 0.80f, 0.80f));
    painter.fillRect(bounds, background);

    // The grip: a square as high as the bar, its left edge at the middle.
    const double side = bounds.height();
    const QRectF grip(bounds.width() / 2, bounds.y(), side, side);
    painter.setPen(QColor::fromRgbF(0.55f, 0.55f, 0.55f));
    for (int line = 0; line < 3; ++line) {
        const double x = grip.x() + 2 + 2 * line;
        painter.drawLine(QPointF(x, grip.top() + 2), QPointF(x, grip.bottom() - 2));
    }

    painter.setPen(QColor::fromRgbF(0.4f, 0.4f, 0.4f));
    painter.drawLine(0, 0, 0, height());
    painter.drawLine(width() - 1, 0, width() - 1, height());
}

void QVTTransactionEditorAdjustDetailsView::mousePressEvent(QMouseEvent *event)
{
    m_previousMousePoint = event->position();
    event->accept();
}

void QVTTransactionEditorAdjustDetailsView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // A drag that did not start on the bar is not the bar's.
    if (!QRectF(rect()).contains(m_previousMousePoint))
        return;
    Q_EMIT didDragVertically(event->position().y() - m_previousMousePoint.y());
}
