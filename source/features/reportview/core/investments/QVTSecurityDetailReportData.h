/*
 * Binds one security in one account to a report page. The caller names both by id and sets a data
 * source, and the object then plays several parts at once: it answers the coordinator, takes part
 * in loading, supplies accounts, dates, currency and calendar to the return table it embeds, and
 * serves as data source for a table of its own. Account, figures and missing rates are held
 * between calls, so they belong to one load and have to be dropped together when the data is
 * invalidated.
 */
#pragma once

#include "QVTInvestmentReportDataSources.h"
#include "QVTInvestmentReportInfos.h"
#include "QVTReportContainerLoad.h"
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportTableDataSource.h"

#include "primary/QVTMissingExchangeRates.h"

#include <memory>
#include <optional>

class QVTAccountsPackage;
class QVTPrimaryAccount;
class QVTROISummaryReportTableData;
class QVTSecurity;

// The page of one holding: its type, risk, shares, cost per share, price,
// value and gain at the end of the period, above the detailed return table
// of that security in that account, which it embeds and loads.
class QVTSecurityDetailReportData : public QVTReportCoordinatorDataSource,
                                    public QVTReportCoordinatorDataLoading,
                                    public QVTReportTableDataSource,
                                    public QVTROISummaryReportTableDataSource
{
public:
    QVTSecurityDetailReportData();
    ~QVTSecurityDetailReportData() override;

    QVTSecurityDetailReportDataSource *dataSource() const { return m_dataSource; }
    // Held as a plain pointer, so this object does not keep its data source alive.
    // QVTSecurityReportTableData passes itself here after setting the two ids and before it pushes
    // the page.
    void setDataSource(QVTSecurityDetailReportDataSource *dataSource) { m_dataSource = dataSource; }
    // The security and its account are named by unique id, found again at
    // each load.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }
    const QString &securityID() const { return m_securityID; }
    void setSecurityID(const QString &id) { m_securityID = id; }
    const QString &accountID() const { return m_accountID; }
    void setAccountID(const QString &id) { m_accountID = id; }

    // Asked once and kept until invalidation.
    QVTPrimaryAccount *sourceAccount();
    QVTSecurity *security();
    QVTCurrency *currency() const;
    QDateTime displayEndDate() const;

    // Starts out empty, so a caller has to test it before reading the figures.
    const std::optional<QVTSecurityDetailInfo> &securityDetailInfo() const { return m_info; }
    // A borrowed pointer: m_roi keeps the ownership, and the answer is null as long as m_roi is
    // empty.
    QVTROISummaryReportTableData *roiSummaryReportTableData() const { return m_roi.get(); }
    const QVTMissingExchangeRates &missingRates() const { return m_missingRates; }

    // --- coordinator and loading
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                        const QString &reportId) override;
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource) override;

    // --- the embedded return table's parameters
    QList<QVTPrimaryAccount *> sourceAccountsForROISummaryReport(QVTReportAsker report) override;
    mirvo::Calendar calendarForROISummaryReport(QVTReportAsker report) override;
    QVTCurrency *currencyForROISummaryReport(QVTReportAsker report) override;
    QDateTime endDateForROISummaryReport(QVTReportAsker report) override;
    QDateTime startDateForROISummaryReport(QVTReportAsker report) override;

    // --- the holding row
    QString titleForReportTable(QVTReportTable &table) override;
    quint64 numberOfRowsInReportTable(QVTReportTable &table) override;
    quint64 numberOfColumnsInReportTable(QVTReportTable &table) override;
    double reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth) override;
    QString reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QString reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column) override;
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &table, quint64 column, quint64 row) override;

private:
    // Answers by reference, so unlike roiSummaryReportTableData() it cannot tell the caller that
    // there is no table.
    QVTROISummaryReportTableData &roiTable();
    void processAccountSnapShot(QVTPrimaryAccount *account);
    mirvo::Calendar calendar() const;

    QVTSecurityDetailReportDataSource *m_dataSource = nullptr;
    QString m_securityID;
    QString m_accountID;
    // Absence has two levels here: an empty optional means the account has not been asked for yet,
    // while a null pointer inside it means it was asked for and there is none. Testing the pointer
    // alone would mix the two up and ask again on each call.
    std::optional<QVTPrimaryAccount *> m_sourceAccount;
    std::optional<QVTSecurityDetailInfo> m_info;
    std::shared_ptr<QVTROISummaryReportTableData> m_roi;
    QVTMissingExchangeRates m_missingRates;
    QVTReportContainerLoad m_load;
};
