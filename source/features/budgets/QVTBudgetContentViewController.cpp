/*
 * Presents a budget as window content and prints its report. makeView builds the budget view only
 * when there is a budget; commitEditing and printing find that view again by casting view(), so
 * the plain label used without a budget simply fails the cast. In that case titles and ids are
 * empty, a commit succeeds and printing yields no pages.
 */
#include "QVTBudgetContentViewController.h"

#include "QVTBudgetReportViewController.h"
#include "QVTBudgetViewController.h"
#include "QVTPrintOperation.h"
#include "QVTReportMultiPageView.h"

#include "budgets/QVTBudget.h"

#include <QLabel>
#include <QPointer>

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
    // The child window gets a controller of its own on the same package and budget, not the
    // present view.
    return std::make_unique<QVTBudgetContentViewController>(accountsPackageShared(), m_budget);
}

bool QVTBudgetContentViewController::commitEditing()
{
    // Without a loaded budget view there is no envelope editor to leave, so the commit succeeds.
    auto *budgetView = isViewLoaded() ? qobject_cast<QVTBudgetViewController *>(view()) : nullptr;
    return !budgetView || budgetView->leaveEditor();
}

QWidget *QVTBudgetContentViewController::makeView()
{
    if (!m_budget)
        return new QLabel;
    return new QVTBudgetViewController(*m_budget);
}

namespace {

// Prints the report's own pages, laid out for the printed page.
class QVTBudgetReportPrintOperation : public QVTPrintOperation
{
public:
    QVTBudgetReportPrintOperation(const QPageLayout &printInfo, QVTReportMultiPageView *pages)
        : QVTPrintOperation(printInfo), m_pages(pages)
    {
    }

protected:
    int printPages(QPainter &painter, QPagedPaintDevice &device) override
    {
        return m_pages ? m_pages->printPages(painter, device) : 0;
    }

private:
    // Turns null if the page view is destroyed before printing starts; printPages then reports 0
    // pages.
    QPointer<QVTReportMultiPageView> m_pages;
};

} // namespace

std::unique_ptr<QVTPrintOperation> QVTBudgetContentViewController::printOperationWithSettings(const QVariantMap &, mirvo::Error *)
{
    auto *budgetView = qobject_cast<QVTBudgetViewController *>(view());
    QVTReportMultiPageView *pages = budgetView ? budgetView->budgetReportViewController()->pageView() : nullptr;
    // The page layout is the one last given to setPrintInfo, which therefore has to be called
    // first; the settings passed in are not used.
    return std::make_unique<QVTBudgetReportPrintOperation>(m_printInfo, pages);
}
