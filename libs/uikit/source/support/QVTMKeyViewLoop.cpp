#include "QVTMKeyViewLoop.h"

#include <QWidget>

namespace QVTMKeyViewLoop {

namespace {

bool stopsForTab(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

} // namespace

QList<QWidget *> keyViews(QWidget *container)
{
    QList<QWidget *> views;
    if (!container)
        return views;
    if (stopsForTab(container))
        views.append(container);
    // The window's focus chain holds every widget once; a turn round it from
    // the container gives its descendants in Tab order.
    for (QWidget *w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
        if (container->isAncestorOf(w) && stopsForTab(w))
            views.append(w);
    }
    return views;
}

} // namespace QVTMKeyViewLoop
