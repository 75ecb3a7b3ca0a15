#include "QVTBudgetContentViewController.h"

#include "QVTBudgetViewController.h"

#include "budgets/QVTBudget.h"

#include <QLabel>

QVTBudgetContentViewController::QVTBudgetContentViewController(std::shared_ptr<QVTAccountsPackage> package, QVTBudget *budget)
    : m_budget(budget)
{
    setAccountsPackage(package);
}

QString QVTBudgetContentViewController::windowTitleDisplayName() const
{
    return m_budget ? m_budget->name() : QString();
}

QString QVTBudgetContentViewController::viewControllerContentId() const
{
    return m_budget ? m_budget->uniqueID() : QString();
}

QString QVTBudgetContentViewController::childWindowContentId() const
{
    return windowTitleDisplayName();
}

std::unique_ptr<QVTAccountsViewControllerBase> QVTBudgetContentViewController::viewControllerForChildWindow() const
{
    return std::make_unique<QVTBudgetContentViewController>(accountsPackageShared(), m_budget);
}

QWidget *QVTBudgetContentViewController::makeView()
{
    if (!m_budget)
        return new QLabel;
    return new QVTBudgetViewController(*m_budget);
}
