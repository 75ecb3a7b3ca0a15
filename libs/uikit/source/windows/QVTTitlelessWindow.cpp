/*
 * Sets up a frameless tool window that takes focus by click or Tab, placed at the given rectangle
 * only when that is valid.
 */
#include "windows/QVTTitlelessWindow.h"

QVTTitlelessWindow::QVTTitlelessWindow(const QRect &contentRect, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setFocusPolicy(Qt::StrongFocus);
    if (contentRect.isValid())
        setGeometry(contentRect);
}
