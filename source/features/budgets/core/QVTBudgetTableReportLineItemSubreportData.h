#pragma once

#include "QVTLineItemTableData.h"

#include <QDateTime>

// The transactions behind one row of the budget report: the line items of
// the envelope's category (and its descendants) or account in the period;
// without an account, the uncategorized ones.
class QVTBudgetTableReportLineItemSubreportData : public QVTLineItemTableData
{
public:
    // Empty for the uncategorized envelope.
    QString accountID() const { return m_accountID; }
    void setAccountID(const QString &uniqueID) { m_accountID = uniqueID; }
    QDateTime startDate() const { return m_startDate; }
    void setStartDate(const QDateTime &date) { m_startDate = date; }
    // Exclusive.
    QDateTime endDate() const { return m_endDate; }
    void setEndDate(const QDateTime &date) { m_endDate = date; }

private:
    QString m_accountID;
    QDateTime m_startDate;
    QDateTime m_endDate;
};
