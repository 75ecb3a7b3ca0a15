/*
 * Forwards the responder calls for named commands straight to the controller, which decides what
 * is known, enabled and run; the toolbar flag and the sender are dropped on the way.
 */
#include "QVTCategoriesView.h"

#include "QVTCategoriesViewController.h"

QVTCategoriesView::QVTCategoriesView(QVTCategoriesViewController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("categoriesView"));
}

bool QVTCategoriesView::respondsToAction(const QString &action) const
{
    return m_controller->respondsToAction(action);
}

bool QVTCategoriesView::validateAction(const QString &action, bool)
{
    return m_controller->validateAction(action);
}

void QVTCategoriesView::performAction(const QString &action, QObject *)
{
    m_controller->performAction(action);
}
