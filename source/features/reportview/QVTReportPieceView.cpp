/*
 * Two widgets for laid-out report content: one lets a report object paint its piece, the other
 * holds child views and paints a background when asked to. Both are see-through where nothing is
 * painted.
 */
#include "QVTReportPieceView.h"

#include "QVTReportObject.h"
#include "QVTReportPagePainter.h"

#include <QPainter>

QVTReportPieceView::QVTReportPieceView(QVTReportObject &object, std::shared_ptr<QVTReportLayoutInfo> piece,
                                       QSizeF scale, QWidget *parent)
    : QWidget(parent)
    , m_object(object)
    , m_piece(std::move(piece))
    , m_scale(scale)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void QVTReportPieceView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lets the object draw in the piece's own units: at a scale of 1.35, 270 units cover 200
    // pixels.
    painter.scale(1 / m_scale.width(), 1 / m_scale.height());
    m_object.drawLayoutInfo(painter, *m_piece);
}

QVTReportGroupView::QVTReportGroupView(QSizeF scale, QWidget *parent) : QWidget(parent), m_scale(scale)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void QVTReportGroupView::setDrawGroupBackground(bool draw)
{
    if (m_drawGroupBackground == draw)
        return;
    m_drawGroupBackground = draw;
    update();
}

void QVTReportGroupView::paintEvent(QPaintEvent *)
{
    if (!m_drawGroupBackground)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The widget's rectangle is already in screen units, so no scale is applied here.
    QVTReportPagePainter::drawGroupBackground(painter, QRectF(rect()));
}
