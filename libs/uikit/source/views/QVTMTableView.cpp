/*
 * Replaces the table's normal painting with a message when there are no rows and a message is set;
 * otherwise QTableView paints as usual.
 */
#include "views/QVTMTableView.h"

#include "views/EmptyMessageDrawing.h"

#include <QPainter>

QVTMTableView::QVTMTableView(QWidget *parent)
    : QTableView(parent)
{
}

QString QVTMTableView::emptyMessage() const
{
    return m_emptyMessage;
}

void QVTMTableView::setEmptyMessage(const QString &message)
{
    if (message == m_emptyMessage)
        return;
    m_emptyMessage = message;
    viewport()->update();
}

void QVTMTableView::drawEmptyMessageInRect(QPainter &painter, const QRectF &rect)
{
    qvtmDrawEmptyMessage(painter, rect, emptyMessage(), viewport()->palette().color(viewport()->backgroundRole()));
}

void QVTMTableView::paintEvent(QPaintEvent *event)
{
    // A missing model counts as empty, and so does one whose root index has no rows, even if it
    // has columns.
    const bool hasRows = model() && model()->rowCount(rootIndex()) > 0;
    if (hasRows || emptyMessage().isEmpty()) {
        QTableView::paintEvent(event);
        return;
    }
    // Centred in what is visible, not in the part being repainted.
    QPainter painter(viewport());
    drawEmptyMessageInRect(painter, viewport()->rect());
}
