/*
 * Draws a label's text cut to the room inside its frame and margin. shownText does the cutting,
 * and both painting and the tool tip compare its result with the whole text to tell whether
 * anything is missing.
 */
#include "controls/QVTMElidingLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

QVTMElidingLabel::QVTMElidingLabel(QWidget *parent)
    : QLabel(parent)
{
    // Cutting works on the characters as they stand, so markup must not be interpreted.
    setTextFormat(Qt::PlainText);
}

void QVTMElidingLabel::setNote(const QString &note)
{
    m_note = note;
    updateToolTip();
}

QRect QVTMElidingLabel::textRoom() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

QString QVTMElidingLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRoom().width());
}

void QVTMElidingLabel::setWholeUpTo(int digits)
{
    m_wholeUpTo = std::max(0, digits);
    updateGeometry();
}

QSize QVTMElidingLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins frame = contentsMargins();
    const int room = std::max(fontMetrics().horizontalAdvance(QString(QChar(0x2026))),
                              fontMetrics().horizontalAdvance(QString(m_wholeUpTo, QLatin1Char('0'))));
    // With 60 for the digits, margin 2 and a frame of 1, the limit is 66: a text needing 90 asks
    // for 66, one needing 40 asks for 40.
    return QSize(std::min(whole.width(), room + 2 * margin() + frame.left() + frame.right()), whole.height());
}

void QVTMElidingLabel::paintEvent(QPaintEvent *event)
{
    // Text and font changes are picked up here, at the repaint they cause.
    updateToolTip();
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, textRoom(), int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}

void QVTMElidingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void QVTMElidingLabel::updateToolTip()
{
    const bool cut = shownText() != text();
    const QString tip = cut ? (m_note.isEmpty() ? text() : text() + QLatin1Char('\n') + m_note) : m_note;
    // Painting comes through here too, so an unchanged tip is not set again.
    if (toolTip() != tip)
        setToolTip(tip);
}
