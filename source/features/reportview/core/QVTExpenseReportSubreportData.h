#pragma once

#include "QVTExpenseReportData.h"

#include <QStringList>

// A detail of an income and expense report: the same report confined to a
// category, to a list of accounts or to a period. Its parent is its data
// source and answers its parameters; it keeps the parent alive.
class QVTExpenseReportSubreportData : public QVTExpenseReportData
{
public:
    explicit QVTExpenseReportSubreportData(std::shared_ptr<QVTExpenseReportData> parent = nullptr);

    QString subRootAccountID() const { return m_subRootAccountID; }
    void setSubRootAccountID(const QString &uniqueID);
    // The account or category of the id, looked up once and kept.
    QVTAccount *subRootAccount() const;

    const QStringList &subDestinationAccountIDs() const { return m_subDestinationAccountIDs; }
    // An account without an id (the uncategorized line items) lets the
    // detail include uncategorized line items.
    void setSubDestinationAccountIDsFromAccounts(const QList<QVTAccount *> &accounts);
    void setSubDestinationAccountIDsFromSummaryInfos(const SummaryInfos &summaries);
    bool inculdeUncategoriezed() const { return m_includeUncategorized; }

    QDateTime subReportStartDate() const { return m_subReportStartDate; }
    void setSubReportStartDate(const QDateTime &date) { m_subReportStartDate = date; }
    QDateTime subReportEndDate() const { return m_subReportEndDate; }
    void setSubReportEndDate(const QDateTime &date) { m_subReportEndDate = date; }

    QVTReportAsker askingObject() const { return asker(); }

protected:
    void invalidateCaches() override;

private:
    std::shared_ptr<QVTExpenseReportData> m_parent;
    QString m_subRootAccountID;
    mutable std::optional<QVTAccount *> m_subRootAccount;
    QStringList m_subDestinationAccountIDs;
    bool m_includeUncategorized = false;
    QDateTime m_subReportStartDate;
    QDateTime m_subReportEndDate;
};
