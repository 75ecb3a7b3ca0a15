#pragma once

#include "QVTLineItemTableData.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QVTExpenseTableReportData;

// The transactions behind one timeline row in one interval or the whole
// range. The timeline that was clicked hands them over and is kept alive
// by the list.
class QVTExpenseTableReportLineItemSubreportData : public QVTLineItemTableData
{
public:
    explicit QVTExpenseTableReportLineItemSubreportData(std::shared_ptr<QVTExpenseTableReportData> parent = nullptr);

    // The unique id of the row's account; empty for an "Uncategorized" row.
    QString accountID() const { return m_accountID; }
    void setAccountID(const QString &uniqueID) { m_accountID = uniqueID; }
    // The span of the list; the end is exclusive.
    QDateTime startDate() const { return m_startDate; }
    void setStartDate(const QDateTime &date) { m_startDate = date; }
    QDateTime endDate() const { return m_endDate; }
    void setEndDate(const QDateTime &date) { m_endDate = date; }
    // The account is found by its id at each load.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }

private:
    std::shared_ptr<QVTExpenseTableReportData> m_parent;
    QString m_accountID;
    QDateTime m_startDate;
    QDateTime m_endDate;
};
