/*
 * Gives the aspect a bare, named widget with nothing in it.
 */
#include "QVTEmptyAspectViewController.h"

QWidget *QVTEmptyAspectViewController::makeView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("emptyAspectView"));
    return view;
}
