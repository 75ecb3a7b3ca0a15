#include "QVTMContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QWidget>

void QVTMContextMenuKey::installApplicationWide()
{
    static QVTMContextMenuKey *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new QVTMContextMenuKey(qApp);
    qApp->installEventFilter(filter);
}

bool QVTMContextMenuKey::isContextMenuKey(const QKeyEvent &key)
{
    return key.key() == Qt::Key_F10 && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

bool QVTMContextMenuKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto &key = *static_cast<QKeyEvent *>(event);
    auto *widget = static_cast<QWidget *>(watched);
    // Once per key: where it is delivered, the control with the keys.
    if (!isContextMenuKey(key) || widget != QApplication::focusWidget())
        return false;
    // As the window system sends it for the Menu key: from the keyboard,
    // the control placing the menu itself.
    const QPoint global = QCursor::pos();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, widget->mapFromGlobal(global), global, key.modifiers());
    QCoreApplication::sendEvent(widget, &menu);
    return true;
}
