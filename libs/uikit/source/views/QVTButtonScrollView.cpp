#include "views/QVTButtonScrollView.h"

#include <QEvent>
#include <QScrollBar>

QVTButtonScrollView::QVTButtonScrollView(QWidget *parent)
    : QScrollArea(parent)
{
}

void QVTButtonScrollView::setPosition(int position)
{
    m_position = position;
    if (m_placed && m_buttons && (position == ButtonsLeft || position == ButtonsRight)) {
        m_placed = false;
        setupButtons();
    }
}

void QVTButtonScrollView::setupButtons()
{
    if (!m_buttons || m_placed)
        return;
    // Other positions leave the buttons where they are.
    if (m_position != ButtonsLeft && m_position != ButtonsRight)
        return;
    addScrollBarWidget(m_buttons, m_position == ButtonsRight ? Qt::AlignRight : Qt::AlignLeft);
    m_placed = true;
    if (QWidget *scroller = horizontalScrollBar()->parentWidget())
        scroller->installEventFilter(this);
}

bool QVTButtonScrollView::eventFilter(QObject *watched, QEvent *event)
{
    // The scroller's row is hidden on its own (not with the window) when
    // the content fits or the policy turns it off: drop the buttons.
    QWidget *scroller = horizontalScrollBar()->parentWidget();
    if (event->type() == QEvent::Hide && watched == scroller && scroller->isHidden() && m_buttons) {
        scroller->removeEventFilter(this);
        m_buttons->deleteLater();
        m_buttons = nullptr;
        m_placed = false;
    }
    return QScrollArea::eventFilter(watched, event);
}
