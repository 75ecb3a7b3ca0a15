/*
 * Replaces the tree's normal painting with a message when there are no rows and a message is set;
 * otherwise QTreeView paints as usual.
 */
#include "views/QVTMOutlineView.h"

#include "views/EmptyMessageDrawing.h"

#include <QPainter>

QVTMOutlineView::QVTMOutlineView(QWidget *parent)
    : QTreeView(parent)
{
}

QString QVTMOutlineView::emptyMessage() const
{
    return m_emptyMessage;
}

void QVTMOutlineView::setEmptyMessage(const QString &message)
{
    if (message == m_emptyMessage)
        return;
    m_emptyMessage = message;
    viewport()->update();
}

void QVTMOutlineView::drawEmptyMessageInRect(QPainter &painter, const QRectF &rect)
{
    qvtmDrawEmptyMessage(painter, rect, emptyMessage(), viewport()->palette().color(viewport()->backgroundRole()));
}

void QVTMOutlineView::paintEvent(QPaintEvent *event)
{
    // Counted under the root index, so a view rooted at a childless item counts as empty, as does
    // one without a model.
    const bool hasRows = model() && model()->rowCount(rootIndex()) > 0;
    if (hasRows || emptyMessage().isEmpty()) {
        QTreeView::paintEvent(event);
        return;
    }
    // Centred in what is visible, not in the part being repainted.
    QPainter painter(viewport());
    drawEmptyMessageInRect(painter, viewport()->rect());
}
