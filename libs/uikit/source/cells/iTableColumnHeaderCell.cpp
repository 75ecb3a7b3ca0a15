/*
 * Draws a table column header: metal strip, optional dashed divider, then the title twice for an
 * engraved look. drawWithFrame() first stores the view's width, because titleRect() centres on
 * that stored width and not on the cell. The title is measured in the same font it is drawn in.
 */
#include "cells/iTableColumnHeaderCell.h"

#include "support/QVTMNamedImage.h"
#include "views/MetalStripDrawing.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

iTableColumnHeaderCell::iTableColumnHeaderCell(const QString &text)
    : m_metalBackground(qvtmNamedImage(QStringLiteral("metal_column_header.png")))
    , m_stringValue(text)
{
    // An empty text leaves m_title unset, which makes titleRect() empty and skips the title
    // drawing.
    if (!text.isEmpty())
        m_title = text;
}

QFont iTableColumnHeaderCell::titleFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

QRectF iTableColumnHeaderCell::titleRect(const QRectF &cellFrame) const
{
    if (!m_title)
        return QRectF();
    const QFontMetricsF metrics(titleFont());
    return titleRect(cellFrame, m_tableWidth, QSizeF(metrics.horizontalAdvance(*m_title), metrics.height()));
}

QRectF iTableColumnHeaderCell::titleRect(const QRectF &cellFrame, float tableWidth, const QSizeF &titleSize)
{
    QRectF rect;
    // For a table 400 wide and a title 60 wide the left edge is 200 - 30 = 170, then 172 after the
    // shift below. The cell's x plays no part in this case.
    if (tableWidth != 0)
        rect = QRectF(tableWidth / 2 - float(titleSize.width()) / 2, cellFrame.y(), tableWidth, titleSize.height());
    else
        rect = QRectF(cellFrame.topLeft(), titleSize);
    return rect.translated(2, 2);
}

void iTableColumnHeaderCell::drawWithFrame(QPainter &painter, const QRectF &cellFrame, const QWidget *controlView)
{
    // Without a view the width set earlier stays in use.
    if (controlView)
        m_tableWidth = float(controlView->width());
    m_metalBackground = qvtmNamedImage(QStringLiteral("metal_column_header.png"));
    painter.save();
    qvtmDrawMetalStrip(painter, m_metalBackground, cellFrame);
    if (m_drawsVerticalLineDivider) {
        QPen dashes(Qt::darkGray);
        dashes.setDashPattern({2, 2});
        dashes.setDashOffset(0);
        painter.setPen(dashes);
        // The line runs 1 left of the cell's frame, outside it.
        painter.drawLine(QPointF(cellFrame.x() - 1, cellFrame.top()), QPointF(cellFrame.x() - 1, cellFrame.bottom()));
    }
    const QRectF title = titleRect(cellFrame);
    if (!title.isEmpty()) {
        painter.setFont(titleFont());
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
        // The translucent white copy goes down first; the black one, 1 right and 1 up, then covers
        // it except for a light edge at the lower left.
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.7f));
        painter.drawText(title, flags, m_stringValue);
        painter.setPen(Qt::black);
        painter.drawText(title.translated(1, -1), flags, m_stringValue);
    }
    painter.restore();
}
