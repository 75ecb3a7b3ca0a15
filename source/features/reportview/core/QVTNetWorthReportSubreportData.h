#pragma once

#include "QVTLineItemTableData.h"
#include "QVTNetWorthReportData.h"

// A net worth report of one interval or one account type of the report it
// was opened from, which answers its parameters.
class QVTNetWorthReportSubreportData : public QVTNetWorthReportData
{
public:
    bool useIntervalDate() const { return m_useIntervalDate; }
    void setUseIntervalDate(bool use) { m_useIntervalDate = use; }
    quint64 intervalIndex() const { return m_intervalIndex; }
    void setIntervalIndex(quint64 index) { m_intervalIndex = index; }
    bool useAccountType() const { return m_useAccountType; }
    void setUseAccountType(bool use) { m_useAccountType = use; }
    qint32 accountType() const { return m_accountType; }
    void setAccountType(qint32 type) { m_accountType = type; }

    // The address this object asks its parameters with.
    QVTReportAsker parameterAsker() const { return asker(); }

private:
    bool m_useIntervalDate = false;
    quint64 m_intervalIndex = 0;
    bool m_useAccountType = false;
    qint32 m_accountType = 0;
};

// The transactions of one account of a net worth report, over its period.
class QVTNetWorthReportLineItemSubreportData : public QVTLineItemTableData
{
public:
    QString accountID() const { return m_accountID; }
    void setAccountID(const QString &accountID) { m_accountID = accountID; }
    // The account is found by its id at each load.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }

private:
    QString m_accountID;
};
