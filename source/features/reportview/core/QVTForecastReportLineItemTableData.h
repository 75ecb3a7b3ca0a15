#pragma once

#include "QVTLineItemTableData.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QVTForecastReportData;

// The transactions of one forecast account over a day's stretch or the
// whole range. The forecast that was clicked hands them over and is kept
// alive by the list.
class QVTForecastReportLineItemTableData : public QVTLineItemTableData
{
public:
    explicit QVTForecastReportLineItemTableData(std::shared_ptr<QVTForecastReportData> parent = nullptr);

    QString accountID() const { return m_accountID; }
    void setAccountID(const QString &uniqueID) { m_accountID = uniqueID; }
    // The start of the listed span and its exclusive end.
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date) { m_date = date; }
    QDateTime endDate() const { return m_endDate; }
    void setEndDate(const QDateTime &date) { m_endDate = date; }
    // The account is found by its id at each load.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }

private:
    std::shared_ptr<QVTForecastReportData> m_parent;
    QString m_accountID;
    QDateTime m_date;
    QDateTime m_endDate;
};
