#pragma once

#include "QVTLineItemTableData.h"

#include <memory>

class QVTExpenseReportData;

// The transactions behind one slice of an income and expense report: those
// of an account or category, or the uncategorized ones of one side. The
// report that was clicked hands them over and is kept alive by the list.
class QVTExpenseReportLineItemSubreportData : public QVTLineItemTableData
{
public:
    explicit QVTExpenseReportLineItemSubreportData(std::shared_ptr<QVTExpenseReportData> parent = nullptr);

    // The unique id of the account or category listed; empty for the
    // uncategorized line items.
    QString accountID() const { return m_accountID; }
    void setAccountID(const QString &uniqueID) { m_accountID = uniqueID; }
    // Without an account: the uncategorized expenses, else the income.
    bool useUncategorizedExpensesLineItems() const { return m_useUncategorizedExpensesLineItems; }
    void setUseUncategorizedExpensesLineItems(bool expenses) { m_useUncategorizedExpensesLineItems = expenses; }
    // The account is found by its id at each load.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }

private:
    std::shared_ptr<QVTExpenseReportData> m_parent;
    QString m_accountID;
    bool m_useUncategorizedExpensesLineItems = false;
};
