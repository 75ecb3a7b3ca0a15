/*
 * Closes a frameless panel when it stops being the active window. changeEvent() starts
 * animateOrderOut(), and the end of that animation calls orderOut(), which detaches and hides the
 * panel. m_closing is set while the panel shrinks, so a second deactivation starts no second
 * animation.
 */
#include "windows/QVTDatePickerWindow.h"

#include <QEvent>
#include <QPropertyAnimation>

namespace QVTDatePickerWindowDetail {

constexpr Qt::WindowFlags kPanelFlags = Qt::Tool | Qt::FramelessWindowHint;
constexpr int kShrinkMilliseconds = 200;

} // namespace QVTDatePickerWindowDetail

QVTDatePickerWindow::QVTDatePickerWindow(QWidget *parent, Qt::WindowFlags)
    : QWidget(parent, QVTDatePickerWindowDetail::kPanelFlags)
{
}

void QVTDatePickerWindow::orderOut()
{
    // The flags are passed again because reparenting sets them anew.
    if (parentWidget())
        setParent(nullptr, QVTDatePickerWindowDetail::kPanelFlags);
    hide();
    m_closing = false;
}

QPoint QVTDatePickerWindow::shrinkPoint() const
{
    // A quarter of the width in, 10 points below the top.
    return mapToGlobal(QPoint(width() / 4, 10));
}

void QVTDatePickerWindow::animateOrderOut()
{
    if (m_closing || !isVisible())
        return;
    m_closing = true;
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(QVTDatePickerWindowDetail::kShrinkMilliseconds);
    animation->setStartValue(geometry());
    // A top-level window's geometry is in screen coordinates, hence the global point.
    animation->setEndValue(QRect(shrinkPoint(), QSize(1, 1)));
    connect(animation, &QPropertyAnimation::finished, this, [this, animation] {
        // Deleted later because this runs inside the animation's own signal.
        animation->deleteLater();
        orderOut();
    });
    m_animation = animation;
    animation->start();
}

void QVTDatePickerWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        animateOrderOut();
    QWidget::changeEvent(event);
}
