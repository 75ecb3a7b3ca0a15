/*
 * One object both holds the figures of the investment summary and serves their display: the
 * summary table and the two pies read it through their data source interfaces, and the embedded or
 * opened tables ask it for accounts, calendar, currency and dates. Those answers go through the
 * same accessors, so every such table works on one period and one currency. Results stay in
 * members between the load and the getters that read them back. Each interface is a separate base,
 * so a pointer to one must come from an ordinary conversion, not from a reinterpreted address.
 */
#pragma once

#include "QVTInvestmentReportDataSources.h"
#include "QVTInvestmentReportInfos.h"
#include "QVTReportContainerLoad.h"
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportPieChartDataSource.h"
#include "QVTReportTableDataSource.h"

#include "primary/QVTMissingExchangeRates.h"
#include "reports/QVTReportUtilities.h"

#include <QList>

#include <array>
#include <memory>
#include <optional>

// Forward declarations are enough here because these types appear only as pointers, references or
// shared_ptr targets; code that uses their members must include their headers itself.
class QVTAccountPortfolio;
class QVTAccountsPackage;
class QVTCapitalGainsReportTableData;
class QVTNetWorthReportData;
class QVTPrimaryAccount;
class QVTROISummaryReportTableData;
class QVTSecurityIncomeReportTableData;
class QVTSecurityReportTableData;
class QVTReportStyle;

// The investment summary: realized and unrealized gains by term and income
// by kind over the period, in the report currency, the holdings at its end
// by security type and by risk, and the net worth chart and return table it
// embeds. Accounts are summed from the last source account to the first,
// one per turn of the event loop. Its rows open the capital gains, holdings
// and income tables; its slices the holdings of that type or risk.
class QVTInvestmentReportData : public QVTReportCoordinatorDataSource,
                                public QVTReportCoordinatorDataLoading,
                                public QVTReportTableDataSource,
                                public QVTReportPieChartDataSource,
                                public QVTNetWorthReportDataSource,
                                public QVTROISummaryReportTableDataSource,
                                public QVTCapitalGainsReportTableDataSource,
                                public QVTSecurityReportTableDataSource,
                                public QVTSecurityIncomeReportTableDataDataSource
{
public:
    // The nine per-account lists, in the order they are filled.
    enum List : int {
        // The values count up from 0, so each can serve as an index into m_lists: RealizedShort is
        // 0, UnrealizedLong 3, DividendIncome 4 and CapGainsLongIncome 8. Moving an entry changes
        // both its index and its place in the filling order.
        RealizedShort,
        RealizedLong,
        UnrealizedShort,
        UnrealizedLong,
        DividendIncome,
        InterestIncome,
        CapDistributionIncome,
        CapGainsShortIncome,
        CapGainsLongIncome,
        // Comes to 9 and gives m_lists its size. It names no list, so it is not a valid argument
        // for summaryInfos or listSum, and a new list has to be added before it.
        ListCount
    };
    using SummaryInfos = QList<QVTReportInvestmentSummaryInfo>;

    QVTInvestmentReportData();
    // Overrides the virtual destructors of the bases, so deleting the object through one of those
    // interfaces still runs this one.
    ~QVTInvestmentReportData() override;

    QVTInvestmentReportDataSource *dataSource() const { return m_dataSource; }
    // Stores the pointer and nothing more: no load is started and results already held stay as
    // they are, so a change of source shows only after a new load.
    void setDataSource(QVTInvestmentReportDataSource *dataSource) { m_dataSource = dataSource; }
    // What a load computes goes with the data; rows and drill-downs name
    // their accounts and securities by unique id.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }

    QList<QVTPrimaryAccount *> sourceAccounts() const;
    mirvo::Calendar calendar() const;
    QVTCurrency *currency() const;
    QDateTime reportStartDate() const;
    QDateTime reportEndDate() const;
    // Kept apart from reportEndDate(), which is the end date handed to the net worth, return,
    // capital gains, holdings and income tables below.
    QDateTime displayEndDate() const;
    QVTAccountsPackage *accountsPackage() const;
    QVTReportIntervalDivision bestInterval() const;

    // The summary rows; none until a load has ended.
    const std::optional<SummaryInfos> &investmentSummaryInfos() const { return m_summaryInfos; }
    // The entries of one list, one per account with securities.
    const SummaryInfos &summaryInfos(List list) const;
    // Both slice getters return references to members, so a caller that needs the slices beyond
    // the next load has to copy the list.
    const QList<QVTReportSecuritySummaryInfo> &securitiesByClass() const { return m_byClass; }
    const QList<QVTReportSecuritySummaryInfo> &securitiesByRisk() const { return m_byRisk; }
    const QVTMissingExchangeRates &missingRates() const { return m_missingRates; }
    // Answers from m_load and not from m_summaryInfos; the two are separate state, so code that
    // sets or drops one has to keep the other in step.
    bool hasResults() const { return m_load.hasResults(); }

    // Null as long as m_netWorth is empty: this getter and the next are const and only hand out
    // the pointer, they create nothing.
    QVTNetWorthReportData *netWorthReportData() const { return m_netWorth.get(); }
    QVTROISummaryReportTableData *roiSummaryReportData() const { return m_roi.get(); }

    QString investmentSummaryText() const;
    QVTAttributedString investmentSummaryTextWithReportStyle(const QVTReportStyle &style) const;

    // The drill-downs: by summary row (realized, unrealized, income) and by
    // slice; none for a row or slice that does not exist.
    std::shared_ptr<QVTReportCoordinatorDataSource> newDrillDownForRow(quint64 row, QString *layoutName);
    // The chart id is needed beside the index because both pies count their slices from 0: slice 0
    // by type and slice 0 by risk are different sets of holdings.
    std::shared_ptr<QVTSecurityReportTableData> newDrillDownForSlice(const QString &chartId, quint64 slice);

    // --- coordinator and loading
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                        const QString &reportId) override;
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource) override;

    // --- summary table
    QString titleForReportTable(QVTReportTable &table) override;
    // Rows and columns are unsigned while QList sizes are signed, so an index should be checked
    // against the size before it is cast, as rowAt does; subtracting 1 from row 0 would wrap to a
    // huge number.
    quint64 numberOfRowsInReportTable(QVTReportTable &table) override;
    quint64 numberOfColumnsInReportTable(QVTReportTable &table) override;
    double reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth) override;
    QString reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QString reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column) override;
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    // Each respondsTo answer of true announces the override that follows it, so the two have to be
    // added or removed together.
    bool respondsToColumnExtentOfColumn() const override { return true; }
    quint64 reportTableColumnExtentOfColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToIndentationForColumn() const override { return true; }
    double reportTableIndentationForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToLineThicknessForRow() const override { return true; }
    double reportTableLineThicknessForRow(QVTReportTable &table, quint64 row) override;
    bool respondsToActiveCellRangeForProposedRange() const override { return true; }
    QVTReportTableCellRange reportTableActiveCellRangeForProposedRange(QVTReportTable &table,
                                                                       const QVTReportTableCellRange &proposed) override;
    bool respondsToDidClickOnActiveColumn() const override { return true; }
    void reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64 column, quint64 row, QObject *view) override;

    // --- pies
    QString reportPieChartTitle(QVTReportPieChart &chart) override;
    // The count, value, colour, legend and click methods serve both pies and tell them apart by
    // the chart passed in. They must agree on the list behind a chart, or an index valid for one
    // list could run past the end of the other.
    quint64 reportPieChartSliceCount(QVTReportPieChart &chart) override;
    double reportPieChartValueForSliceIndex(QVTReportPieChart &chart, quint64 slice) override;
    QColor reportPieChartColorForSliceIndex(QVTReportPieChart &chart, quint64 slice) override;
    QString reportPieChartLegendForSliceIndex(QVTReportPieChart &chart, quint64 slice) override;
    QString reportPieChartNoDataString(QVTReportPieChart &chart) override;
    bool respondsToDidClickOnActiveSliceIndex() const override { return true; }
    void reportPieChartDidClickOnActiveSliceIndex(QVTReportPieChart &chart, quint64 slice, QObject *view) override;

    // --- what the embedded and opened objects ask
    QList<QVTPrimaryAccount *> sourceAccountsForNetWorthReport(QVTReportAsker) override { return sourceAccounts(); }
    // The asker is left unnamed in these overrides because it plays no part: each table that asks
    // gets the same answer.
    mirvo::Calendar calendarForNetWorthReport(QVTReportAsker) override { return calendar(); }
    QVTCurrency *currencyForNetWorthReport(QVTReportAsker) override { return currency(); }
    QDateTime endDateForNetWorthReport(QVTReportAsker) override { return reportEndDate(); }
    QDateTime startDateForNetWorthReport(QVTReportAsker) override { return reportStartDate(); }

    // The return and income tables get investmentAccounts(), whereas net worth, capital gains and
    // holdings get the full sourceAccounts(). Swapping the two would change which accounts a table
    // covers.
    QList<QVTPrimaryAccount *> sourceAccountsForROISummaryReport(QVTReportAsker) override { return investmentAccounts(); }
    mirvo::Calendar calendarForROISummaryReport(QVTReportAsker) override { return calendar(); }
    QVTCurrency *currencyForROISummaryReport(QVTReportAsker) override { return currency(); }
    QDateTime endDateForROISummaryReport(QVTReportAsker) override { return reportEndDate(); }
    QDateTime startDateForROISummaryReport(QVTReportAsker) override { return reportStartDate(); }

    QList<QVTPrimaryAccount *> sourceAccountsForCapitalGainsReport(QVTReportAsker) override { return sourceAccounts(); }
    mirvo::Calendar calendarForCapitalGainsReport(QVTReportAsker) override { return calendar(); }
    QVTCurrency *currencyForCapitalGainsReport(QVTReportAsker) override { return currency(); }
    QDateTime endDateForCapitalGainsReport(QVTReportAsker) override { return reportEndDate(); }
    QDateTime startDateForCapitalGainsReport(QVTReportAsker) override { return reportStartDate(); }

    QList<QVTPrimaryAccount *> sourceAccountsForSecurityTable(QVTReportAsker) override { return sourceAccounts(); }
    QDateTime startDateForSecurityTable(QVTReportAsker) override { return reportStartDate(); }
    QDateTime endDateForSecurityTable(QVTReportAsker) override { return reportEndDate(); }
    QVTCurrency *currencyForSecurityTable(QVTReportAsker) override { return currency(); }
    mirvo::Calendar calendarForSecurityTable(QVTReportAsker) override { return calendar(); }

    QList<QVTPrimaryAccount *> sourceAccountsForSecurityIncomeReport(QVTReportAsker) override { return investmentAccounts(); }
    mirvo::Calendar calendarForSecurityIncomeReport(QVTReportAsker) override { return calendar(); }
    // The name has no "For", unlike its siblings, and must match the interface exactly; override
    // turns a rename on one side only into a compile error.
    QVTCurrency *currencySecurityIncomeReport(QVTReportAsker) override { return currency(); }
    QDateTime endDateForSecurityIncomeReport(QVTReportAsker) override { return reportEndDate(); }
    QDateTime startDateForSecurityIncomeReport(QVTReportAsker) override { return reportStartDate(); }

    // With auto these ids are plain character pointers, so == between two of them compares
    // addresses. Compare them with a QString, as newTitleOrTable does with its table id.
    static constexpr auto kSummaryTableId = "capital_gains_summary_table";
    static constexpr auto kByClassPieId = "securities_by_class";
    static constexpr auto kByRiskPieId = "securities_by_risk";

private:
    QList<QVTPrimaryAccount *> investmentAccounts() const;
    QVTNetWorthReportData &netWorth();
    QVTROISummaryReportTableData &roi();
    void startRun();
    // Accounts are handled on separate turns of the event loop, so whatever one account adds has
    // to be kept in members, not in locals, until finishRun.
    void processAccountSnapShot(QVTPrimaryAccount *account);
    void processSecuritiesByClassAndRiskForAccount(QVTPrimaryAccount *account, QVTAccountPortfolio &portfolio);
    void finishRun();
    void dropResults();
    mirvo::Decimal listSum(List list) const;
    bool isSummaryTable(const QVTReportTable &table) const;
    const QList<QVTReportSecuritySummaryInfo> *slicesOf(const QVTReportPieChart &chart) const;

    QVTInvestmentReportDataSource *m_dataSource = nullptr;
    // An absent value means that no load has ended; an empty list would mean a load that produced
    // no rows. Keep the two distinct when resetting.
    std::optional<SummaryInfos> m_summaryInfos;
    // Indexed by List; all nine lists start out empty.
    std::array<SummaryInfos, ListCount> m_lists;
    QList<QVTReportSecuritySummaryInfo> m_byClass;
    QList<QVTReportSecuritySummaryInfo> m_byRisk;
    QVTMissingExchangeRates m_missingRates;
    // Shared ownership lets a holder of a copy keep the embedded data alive. It also allows the
    // type to stay incomplete here, since shared_ptr settles how to delete the object when it is
    // given one.
    std::shared_ptr<QVTNetWorthReportData> m_netWorth;
    std::shared_ptr<QVTROISummaryReportTableData> m_roi;
    QVTReportContainerLoad m_load;
};
