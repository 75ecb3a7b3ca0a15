/*
 * Logs requests to move the focus and changes of window activation, then leaves both to Qt's own
 * handling.
 */
#include "windows/CVLDocWindow.h"

#include <QDebug>
#include <QEvent>

CVLDocWindow::CVLDocWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
}

void CVLDocWindow::selectNextKeyView(QObject *sender)
{
    qInfo().noquote() << "select next key view called, sender is:";
    qInfo() << sender;
    focusNextChild();
}

void CVLDocWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange)
        qInfo().noquote() << (isActiveWindow() ? "is key" : "not key");
    QWidget::changeEvent(event);
}
