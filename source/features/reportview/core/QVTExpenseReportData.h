#pragma once

#include "QVTExpenseReportSummaryInfo.h"
#include "QVTReportBarChartDataSource.h"
#include "QVTReportContainerLoad.h"
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportLineItemQuery.h"
#include "QVTLineItemTableDataSource.h"
#include "QVTReportPieChartDataSource.h"

#include "reports/QVTReportDataSources.h"

#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

class QVTAccount;
class QVTAccountsPackage;
class QVTCategory;
class QVTCurrency;
class QVTExpenseReportSubreportData;
class QVTExpenseTableReportData;
class QVTLineItem;
class QVTPrimaryAccount;

// The income and expense report: over the report's range, the net amount of
// each category the report covers (its reported sub-categories rolled in),
// as an expense pie and an income pie of at most ten slices, a bar chart of
// expenses and income per period, and an embedded table by category. A
// click on a slice or a bar opens a detail: the same report confined to a
// category, to the slices behind "Other" or to one period, or the list of
// the transactions behind a slice.
//
// It computes one category per turn of the event loop and embeds the table,
// whose loading it waits for before it tells its loaders.
class QVTExpenseReportData : public QVTReportCoordinatorDataSource,
                             public QVTReportCoordinatorDataLoading,
                             public QVTExpenseReportDataSource,
                             public QVTExpenseTableReportDataDataSource,
                             public QVTReportPieChartDataSource,
                             public QVTReportBarChartDataSource,
                             public QVTLineItemTableDataSource,
                             public std::enable_shared_from_this<QVTExpenseReportData>
{
public:
    using SummaryInfos = std::vector<QVTExpenseReportSummaryInfo>;

    QVTExpenseReportData();
    ~QVTExpenseReportData() override;

    QVTExpenseReportDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTExpenseReportDataSource *dataSource) { m_dataSource = dataSource; }

    quint64 numberOfSlicesToDisplay() const { return m_numberOfSlicesToDisplay; }
    void setNumberOfSlicesToDisplay(quint64 count) { m_numberOfSlicesToDisplay = count; }

    // Parameters, asked anew of the data source with this object.
    QList<QVTPrimaryAccount *> sourceAccounts() const;
    QVTCurrency *currency() const;
    QVTCategory *rootAccount() const;
    bool includeUncategorizedLineItems() const;
    QDateTime reportStartDate() const;
    QDateTime reportEndDate() const;
    QString reportTitle() const;
    mirvo::Calendar calendar() const;
    // Fetched once and kept until invalidation.
    const QList<QVTAccount *> &destinationAccounts() const;
    QVTAccountsPackage *accountsPackage() const;

    // The periods of the bars: the division the report's range fits best.
    QVTFCalendarIntervalType bestIntervalType() const;
    quint64 bestIntervalCount() const;
    QDateTime endDateForDate(const QDateTime &date) const;
    // The bounds of period `index`, the first starting at the report start
    // and none ending after the report end.
    std::pair<QDateTime, QDateTime> periodBounds(quint64 index) const;
    // The last moment of the range, for showing it.
    QDateTime displayEndDate() const;

    // The categories and accounts with slices of their own: those whose
    // parent is not reported, less the source accounts.
    QList<QVTAccount *> filteredParentChildDestinationAccounts() const;
    bool visibleAccount(const QVTAccount *account) const;
    // The account's line items in the range, followed for a category by
    // those of its reported sub-categories; null: the uncategorized ones.
    QList<QVTLineItem *> lineItemsToIncludeFromAccount(QVTAccount *account) const;
    // Visits the amounts of the same line items, for the sums.
    template <typename Visit>
    void forEachAmountToInclude(QVTAccount *account, const Visit &visit) const;
    std::optional<QVTExpenseReportSummaryInfo> summaryInfoForDestinationAccount(QVTAccount *account) const;
    QList<QVTLineItem *> uncategorizedExpenseLineItems() const;
    QList<QVTLineItem *> uncategorizedIncomeLineItems() const;
    std::optional<QVTExpenseReportSummaryInfo> uncategorizedExpensesSummaryInfo() const;
    std::optional<QVTExpenseReportSummaryInfo> uncategorizedIncomesSummaryInfo() const;
    QVTExpenseReportSummaryInfo otherExpenseSummaryInfoForAccounts(const QList<QVTAccount *> &accounts,
                                                                   bool includeUncategorized) const;
    QVTExpenseReportSummaryInfo otherIncomeSummaryInfoForAccounts(const QList<QVTAccount *> &accounts,
                                                                  bool includeUncategorized) const;
    // Whether a category slice opens a detail of its sub-categories rather
    // than its transactions.
    bool canDrillDownIntoSummaryInfo(const QVTExpenseReportSummaryInfo &summary) const;

    // Results, empty until loaded.
    bool hasResults() const { return m_load.hasResults(); }
    const SummaryInfos &expenses() const { return m_expenses ? *m_expenses : kNoSummaries; }
    const SummaryInfos &incomes() const { return m_incomes ? *m_incomes : kNoSummaries; }
    const SummaryInfos &otherExpenseSummaryInfos() const { return m_otherExpenseSummaryInfos; }
    const SummaryInfos &otherIncomeSummaryInfos() const { return m_otherIncomeSummaryInfos; }
    // Per period: expenses zero or below, income zero or above.
    const std::vector<mirvo::Decimal> &expensesThroughTime() const { return m_expensesThroughTime; }
    const std::vector<mirvo::Decimal> &incomesThroughTime() const { return m_incomesThroughTime; }
    mirvo::Decimal expensesSummary() const;
    mirvo::Decimal incomesSummary() const;
    QVTExpenseTableReportData *profitLossData() const { return m_profitLossData.get(); }

    // The detail a click on a slice or a bar opens, with its layout name;
    // none when the click opens nothing. The click calls push it.
    struct Detail
    {
        QString layoutName;
        std::shared_ptr<QVTReportCoordinatorDataSource> data;
    };
    std::optional<Detail> detailForSlice(const QString &chartId, quint64 slice);
    std::optional<Detail> detailForBar(quint64 group);

    // Coordinator.
    // Its drill-downs keep ids and ask it again at each load.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                        const QString &reportId) override;
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource) override;

    // The parameters of this report's details.
    QList<QVTPrimaryAccount *> sourceAccountsForExpenseReport(QVTReportAsker report) override;
    QList<QVTAccount *> destinationAccountsForExpenseReport(QVTReportAsker report) override;
    bool includeUncategorizedLineItemsExpenseReport(QVTReportAsker report) override;
    QVTCurrency *currencyForExpenseReport(QVTReportAsker report) override;
    mirvo::Calendar calendarForExpenseReport(QVTReportAsker report) override;
    QVTCategory *rootCategoryForExpenseReport(QVTReportAsker report) override;
    QDateTime startDateForExpenseReport(QVTReportAsker report) override;
    QDateTime endDateForExpenseReport(QVTReportAsker report) override;
    QString titleForExpenseReport(QVTReportAsker report) override;
    QVTFCalendarIntervalType durationIntervalForExpenseReport(QVTReportAsker report) override;
    quint64 durationIntervalCountForExpenseReport(QVTReportAsker report) override;

    // The parameters of the embedded table.
    QList<QVTPrimaryAccount *> sourceAccountsForExpenseTableReport(QVTReportAsker report) override;
    QList<QVTAccount *> destinationAccountsForExpenseTableReport(QVTReportAsker report) override;
    QVTCurrency *currencyForExpenseTableReport(QVTReportAsker report) override;
    QDateTime startDateForExpenseTableReport(QVTReportAsker report) override;
    QDateTime endDateForExpenseTableReport(QVTReportAsker report) override;
    bool includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker report) override;
    quint64 maxNumberOfDataColumnsForExpenseTableReport(QVTReportAsker report) override;

    // Pies.
    QString reportPieChartTitle(QVTReportPieChart &chart) override;
    quint64 reportPieChartSliceCount(QVTReportPieChart &chart) override;
    double reportPieChartValueForSliceIndex(QVTReportPieChart &chart, quint64 slice) override;
    QColor reportPieChartColorForSliceIndex(QVTReportPieChart &chart, quint64 slice) override;
    QString reportPieChartLegendForSliceIndex(QVTReportPieChart &chart, quint64 slice) override;
    QString reportPieChartNoDataString(QVTReportPieChart &chart) override;
    bool respondsToDidClickOnActiveSliceIndex() const override { return true; }
    void reportPieChartDidClickOnActiveSliceIndex(QVTReportPieChart &chart, quint64 slice, QObject *view) override;

    // Bars.
    QString reportBarChartTitle(QVTReportBarChart &chart) override;
    quint64 reportBarChartItemCount(QVTReportBarChart &chart) override;
    quint64 reportBarChartGroupCount(QVTReportBarChart &chart) override;
    double reportBarChartValueForItem(QVTReportBarChart &chart, quint64 item, quint64 group) override;
    QVTReportAxis reportBarChartAxisWithRequestedStepCount(QVTReportBarChart &chart, quint64 stepCount) override;
    QString reportBarChartLegendTitleForItem(QVTReportBarChart &chart, quint64 item) override;
    QString reportBarChartLabelForGroup(QVTReportBarChart &chart, quint64 group) override;
    QColor reportBarChartColorForItem(QVTReportBarChart &chart, quint64 item) override;
    bool respondsToLabelForYAxisStep() const override { return true; }
    QString reportBarChartLabelForYAxisStep(QVTReportBarChart &chart, quint64 step, double value) override;
    bool respondsToDidClickOnActiveGroup() const override { return true; }
    void reportBarChartDidClickOnActiveGroup(QVTReportBarChart &chart, quint64 group, quint64 item,
                                             QObject *view) override;
    bool respondsToSelectionTypeForItem() const override { return true; }
    int reportBarChartSelectionTypeForItem(QVTReportBarChart &chart, quint64 item, quint64 group) override;

    // The transactions behind a slice, for its list.
    QList<QVTLineItem *> lineItemsForLineItemTable(QVTLineItemTableData &table) override;

protected:
    // The asking object of every question this object puts to its sources.
    QVTReportAsker asker() const { return static_cast<const QVTExpenseReportData *>(this); }
    // A detail of this report that asks with `report`, or null (after the
    // failure is reported) for any other asker.
    QVTExpenseReportSubreportData *subreportForAsker(QVTReportAsker report) const;
    // Hook of details: forgets what they cache beside the results.
    virtual void invalidateCaches() {}

private:
    QVTExpenseTableReportData &profitLossTable();
    QVTReportLineItemQuery &lineItemQuery() const;
    void processAccountThroughTime(QVTAccount *account);
    void processAccountSnapShot(QVTAccount *account);
    void endRun();
    void foldSmallestSlices(SummaryInfos &summaries, SummaryInfos &others, bool expense);
    // The list of the transactions behind a slice; null account: the
    // uncategorized ones of the side named.
    std::optional<Detail> lineItemDetail(const QString &title, QVTAccount *account, bool uncategorizedExpenses);
    void pushDetail(const std::optional<Detail> &detail, QVTReportCoordinator *coordinator);
    QString formatted(const mirvo::Decimal &amount) const;
    bool isDestination(const QVTAccount *account) const;
    std::shared_ptr<QVTExpenseReportSubreportData> newSubreport();

    static const SummaryInfos kNoSummaries;

    QVTExpenseReportDataSource *m_dataSource = nullptr;
    quint64 m_numberOfSlicesToDisplay = 10;
    mutable std::optional<QList<QVTAccount *>> m_destinationAccountsCache;
    // The line items of each account in the range, kept until invalidation.
    mutable std::shared_ptr<QVTReportLineItemQuery> m_lineItemQuery;
    std::shared_ptr<QVTExpenseTableReportData> m_profitLossData;
    std::optional<SummaryInfos> m_expenses; // the results marker
    std::optional<SummaryInfos> m_incomes;
    std::vector<mirvo::Decimal> m_expensesThroughTime;
    std::vector<mirvo::Decimal> m_incomesThroughTime;
    SummaryInfos m_otherExpenseSummaryInfos;
    SummaryInfos m_otherIncomeSummaryInfos;
    std::vector<std::weak_ptr<QVTExpenseReportSubreportData>> m_subreports;
    QVTReportContainerLoad m_load;
};

// Registers the income and expense report types with the report view.
void qvtRegisterExpenseReportTypes();
