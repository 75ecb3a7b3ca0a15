/*
 * Ties a box's selection to its focus: a click takes the focus, the focus events call
 * setIsSelected, and that repaints and posts the notification. Painting then depends on
 * m_isSelected alone.
 */
#include "views/QVTMSelectableBox.h"

#include "notifications/NotificationCenter.h"

#include <QFocusEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

const QString QVTMSelectableBoxDidChangeSelection = QStringLiteral("QVTMSelectableBoxDidChangeSelection");

QVTMSelectableBox::QVTMSelectableBox(QWidget *parent)
    : QFrame(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void QVTMSelectableBox::setIsSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    // Changed before posting, so an observer that asks the box gets the new state.
    m_isSelected = selected;
    update();
    mirvo::NotificationCenter::defaultCenter().postNotificationName(QVTMSelectableBoxDidChangeSelection, this);
}

void QVTMSelectableBox::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    // Set explicitly, whatever the base class did with the press; the selection follows in
    // focusInEvent.
    setFocus(Qt::MouseFocusReason);
}

void QVTMSelectableBox::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    setIsSelected(true);
}

void QVTMSelectableBox::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    // A box stays selected while its window is merely in the background.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        setIsSelected(false);
}

void QVTMSelectableBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_isSelected) {
        QPainterPath outline;
        // Half a pixel in, so that the 1 wide line stays inside the widget.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.strokePath(outline, QPen(QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3), 1.0));
        return;
    }
    // The 2 wide outline reaches 1 beyond this path, up to the edge of the contents.
    const QRectF inner = QRectF(contentsRect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(inner, 8, 8);
    painter.strokePath(path, QPen(palette().color(QPalette::Highlight), 2.0));
    const QColor tint = QColor::fromRgbF(185.0f / 255, 201.0f / 255, 232.0f / 255);
    QColor start = tint;
    start.setAlphaF(0.5f);
    QColor end = tint;
    end.setAlphaF(0.3f);
    // From the bottom edge up.
    QLinearGradient gradient(inner.bottomLeft(), inner.topLeft());
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    // Filled after the stroke, so the translucent tint also covers the inner half of the outline.
    painter.fillPath(path, gradient);
}
