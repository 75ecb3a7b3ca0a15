#pragma once

class QVTBudgetController;
class QVTBudgetReportData;

// Who tells the budget report which period to show: the budget view's
// report tab, with the period controller of the view.
class QVTBudgetReportDataSource
{
public:
    virtual ~QVTBudgetReportDataSource() = default;
    virtual QVTBudgetController *budgetControllerForBudgetReport(QVTBudgetReportData &report) = 0;
};
