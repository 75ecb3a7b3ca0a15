#pragma once

#include "QVTReportContainerLoad.h"
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"

#include "reports/QVTReportDataSources.h"

#include <memory>

class QVTExpenseTableReportData;
class QVTInvestmentReportData;

// The tax report: the totals of the report's taxable categories over the
// period, from an embedded expense timeline in its single-total form, and
// the capital gains summary of an embedded investment summary. It computes
// nothing itself; its loaders are told once both embedded loads have ended.
class QVTUSTaxReportData : public QVTReportCoordinatorDataSource,
                           public QVTReportCoordinatorDataLoading,
                           public QVTExpenseTableReportDataDataSource,
                           public QVTInvestmentReportDataSource
{
public:
    QVTUSTaxReportData();
    ~QVTUSTaxReportData() override;

    QVTUSTaxReportDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTUSTaxReportDataSource *dataSource) { m_dataSource = dataSource; }
    // Its embedded timeline and investment data drop theirs with it.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }

    // Made on first need.
    QVTExpenseTableReportData &profitLossData();
    QVTInvestmentReportData &investmentReportData();
    bool hasResults() const { return m_load.hasResults(); }

    // --- coordinator and loading
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                        const QString &reportId) override;
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource) override;

    // --- what the embedded objects ask
    QList<QVTPrimaryAccount *> sourceAccountsForExpenseTableReport(QVTReportAsker) override;
    QList<QVTAccount *> destinationAccountsForExpenseTableReport(QVTReportAsker) override;
    QVTCurrency *currencyForExpenseTableReport(QVTReportAsker) override;
    QDateTime startDateForExpenseTableReport(QVTReportAsker) override;
    QDateTime endDateForExpenseTableReport(QVTReportAsker) override;
    bool includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker) override;
    // One table in the single-total form.
    quint64 maxNumberOfDataColumnsForExpenseTableReport(QVTReportAsker) override { return 1; }

    QList<QVTPrimaryAccount *> sourceAccountsForInvestmentReport(QVTReportAsker) override;
    mirvo::Calendar calendarForInvestmentReport(QVTReportAsker) override;
    QVTCurrency *currencyForInvestmentReport(QVTReportAsker) override;
    QDateTime endDateForInvestmentReport(QVTReportAsker) override;
    QDateTime startDateForInvestmentReport(QVTReportAsker) override;

private:
    QVTUSTaxReportDataSource *m_dataSource = nullptr;
    std::shared_ptr<QVTExpenseTableReportData> m_profitLoss;
    std::shared_ptr<QVTInvestmentReportData> m_investments;
    bool m_ended = false;
    QVTReportContainerLoad m_load;
};
