#pragma once

#include "QVTAccountsViewControllerBase.h"

#include <QPageLayout>

class QVTBudget;

// A budget as the main window's content: the budget view of the budget,
// in the main area or a child window.
class QVTBudgetContentViewController : public QVTAccountsViewControllerBase
{
public:
    QVTBudgetContentViewController(std::shared_ptr<QVTAccountsPackage> package, QVTBudget *budget);

    QVTBudget *representedObject() const { return m_budget; }
    QString windowTitleDisplayName() const override;
    QString viewControllerContentId() const override;
    QString childWindowContentId() const override;
    std::unique_ptr<QVTAccountsViewControllerBase> viewControllerForChildWindow() const override;
    // The budget report of the visible period, as its pages are laid out.
    void setPrintInfo(const QPageLayout &printInfo) override { m_printInfo = printInfo; }
    bool canPrintContent() const override { return true; }
    // An open envelope editor with changes asks first.
    bool commitEditing() override;
    std::unique_ptr<QVTPrintOperation> printOperationWithSettings(const QVariantMap &settings, mirvo::Error *error) override;

protected:
    QWidget *makeView() override;

private:
    QVTBudget *m_budget = nullptr;
    QPageLayout m_printInfo;
};
