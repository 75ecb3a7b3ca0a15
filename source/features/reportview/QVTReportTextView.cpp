/*
 * Paints one laid-out piece of text by passing a painter and the piece to the text object, in a
 * widget fixed to the piece's size.
 */
#include "QVTReportTextView.h"

#include "QVTReportText.h"
#include "QVTReportTextLayoutInfo.h"

#include <QPainter>

#include <cmath>

QVTReportTextView::QVTReportTextView(const QVTReportText &text, std::shared_ptr<QVTReportTextLayoutInfo> piece,
                                     QWidget *parent)
    : QWidget(parent), m_text(text), m_piece(std::move(piece))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // Clicks and drags reach the page below: nothing here can be selected.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QSizeF size = m_piece ? m_piece->size() : QSizeF();
    // Rounding up keeps a fractional edge inside the widget: a piece 100.2 wide gets 101 pixels.
    setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void QVTReportTextView::paintEvent(QPaintEvent *)
{
    if (!m_piece)
        return;
    QPainter painter(this);
    m_text.drawLayoutInfo(painter, *m_piece);
}
