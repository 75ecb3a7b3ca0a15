#pragma once

#include "QVTLiabilityReportLoanSummaryInfo.h"
#include "QVTLoanPaymentDetailReportDataSource.h"
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportPassRun.h"
#include "QVTReportTableDataSource.h"

#include "reports/QVTReportDataSources.h"

#include <QList>

#include <memory>
#include <optional>

class QVTLiabilityReportDataSource;
class QVTLoanInfoProtocol;
class QVTLoanPaymentDetailSubReportData;
class QVTNetWorthReportData;

// The debt and liability report: for every debt among the source accounts,
// how long paying it off takes and what interest it costs at the minimum
// payment and at two larger ones; beside it the liability side of a net
// worth report, which an embedded net worth data answers. A payoff row
// drills down to its full payment schedule.
//
// Interest rates are stored either as fractions (0.18) or as percentages
// (18); every figure here uses the rate brought to a fraction once, so both
// give the same rows.
class QVTLiabilityReportData : public QVTReportCoordinatorDataSource,
                               public QVTReportCoordinatorDataLoading,
                               public QVTReportTableDataSource,
                               public QVTNetWorthReportDataSource,
                               public QVTLoanPaymentDetailReportDataSource
{
public:
    QVTLiabilityReportData();
    ~QVTLiabilityReportData() override;

    QVTLiabilityReportDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTLiabilityReportDataSource *dataSource) { m_dataSource = dataSource; }
    // Every level finds its accounts again by id: the rows are dropped
    // with the data, the schedule keeps only its debt's id, and the
    // embedded net worth data reads through this one.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }

    QList<QVTPrimaryAccount *> sourceAccounts() const;
    mirvo::Calendar calendar() const;
    QVTCurrency *currency() const;
    QDateTime reportEndDate() const;
    QDateTime reportStartDate() const;

    // The rows once the account passes have run; none before.
    const std::optional<QList<QVTLiabilityReportLoanSummaryInfo>> &loanPayoffInfos() const { return m_loanPayoffInfos; }
    QVTNetWorthReportData *netWorthReportData() const { return m_netWorthReportData.get(); }
    QVTLoanPaymentDetailSubReportData *loanPaymentDetailSubReportData() const
    {
        return m_loanPaymentDetailSubReportData.get();
    }

    // The titles the embedded net worth data shows: "Liabilities for %d %@"
    // with the span of the period, "Liabilities as of %@" with its last day.
    QString barChartTitle() const;
    QString tableTitle() const;

    // A stored rate as a fraction: missing is 0, and above 1 it is a
    // percentage, divided by 100 until it is not.
    static mirvo::Decimal normalizedInterestRate(const std::optional<mirvo::Decimal> &rate);
    // The minimum payment rounded up to a whole unit, times 1.1 (index 1)
    // or 1.25 (index 2), rounded up again; other indexes leave it as it is.
    static std::optional<mirvo::Decimal> adjustedPaymentForMinimumPayment(const std::optional<mirvo::Decimal> &payment,
                                                                          quint64 modifierIndex);
    // "2 years, 6 months" for 30 monthly payments; null for none.
    static QString payoffTimeDescriptionForInterval(int paymentIntervalType, quint64 numberOfPayments);

    // Coordinator
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                        const QString &reportId) override;
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;
    bool respondsToHeaderForPageNumber() const override { return true; }
    std::optional<QVTAttributedString> reportCoordinatorHeaderForPageNumber(QVTReportCoordinator &coordinator,
                                                                             qsizetype pageNumber,
                                                                             qsizetype lastPageNumber) override;

    // As the loader of the embedded net worth data.
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource) override;

    // Parameters of the embedded net worth data: this report's own.
    QList<QVTPrimaryAccount *> sourceAccountsForNetWorthReport(QVTReportAsker) override { return sourceAccounts(); }
    mirvo::Calendar calendarForNetWorthReport(QVTReportAsker) override { return calendar(); }
    QVTCurrency *currencyForNetWorthReport(QVTReportAsker) override { return currency(); }
    QDateTime endDateForNetWorthReport(QVTReportAsker) override { return reportEndDate(); }
    QDateTime startDateForNetWorthReport(QVTReportAsker) override { return reportStartDate(); }

    // Parameters of the drill-down schedule.
    QVTPrimaryAccount *accountForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report,
                                                         const QString &uniqueID) override;
    QVTCurrency *currencyForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report) override;
    mirvo::Decimal interestRateForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report) override;
    mirvo::Decimal balanceForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report) override;
    std::optional<mirvo::Decimal> paymentForLoanPaymentDetailReport(QVTLoanPaymentDetailReportData &report) override;

    // Loans table
    QString titleForReportTable(QVTReportTable &table) override;
    quint64 numberOfRowsInReportTable(QVTReportTable &table) override;
    quint64 numberOfColumnsInReportTable(QVTReportTable &table) override;
    double reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth) override;
    QString reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QString reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column) override;
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToColumnExtentOfColumn() const override { return true; }
    quint64 reportTableColumnExtentOfColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToIndentationForColumn() const override { return true; }
    double reportTableIndentationForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToActiveCellRangeForProposedRange() const override { return true; }
    QVTReportTableCellRange reportTableActiveCellRangeForProposedRange(QVTReportTable &table,
                                                                       const QVTReportTableCellRange &proposed) override;
    bool respondsToDidClickOnActiveColumn() const override { return true; }
    void reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64 column, quint64 row, QObject *view) override;

    // The schedule a click on a row shows, made on the first click and
    // reused; none for a heading row or a row past the end.
    std::shared_ptr<QVTLoanPaymentDetailSubReportData> loanPaymentDetailForRow(quint64 row);

private:
    void ensureNetWorthReportData();
    void processAccountSnapShot(QVTPrimaryAccount *account);
    void checkForCompleteDataAndNotify();
    QList<QVTLiabilityReportLoanSummaryInfo> liabilityReportSummaryInfosForLoanAccount(QVTPrimaryAccount *account,
                                                                                        const mirvo::Decimal &balance);
    QList<QVTLiabilityReportLoanSummaryInfo> liabilityReportSummaryInfosForAccount(QVTPrimaryAccount *account,
                                                                                    const mirvo::Decimal &balance);
    QVTLiabilityReportLoanSummaryInfo loanSummaryInfoForLoan(const QVTLoanInfoProtocol &loan, QVTPrimaryAccount *account,
                                                            const mirvo::Decimal &debt,
                                                            const std::optional<mirvo::Decimal> &payment,
                                                            int intervalType, quint64 modifierIndex);
    // The rate every figure of the account uses: its loan's, else its own.
    static mirvo::Decimal interestRateOfAccount(const QVTPrimaryAccount *account);
    // The minimum payment of the first schedule row; none without one, or
    // when a fixed-rate loan lacks the settings a schedule needs.
    static std::optional<mirvo::Decimal> minimumPayment(const QVTLoanInfoProtocol &loan, const mirvo::Decimal &debt,
                                                        const mirvo::Decimal &rate);

    // The payment handed to the calculator for one that the row shows.
    static std::optional<mirvo::Decimal> paymentForCalculator(const QVTLoanInfoProtocol &loan,
                                                              const std::optional<mirvo::Decimal> &payment);

    QVTLiabilityReportDataSource *m_dataSource = nullptr;
    std::shared_ptr<QVTNetWorthReportData> m_netWorthReportData;
    std::shared_ptr<QVTLoanPaymentDetailSubReportData> m_loanPaymentDetailSubReportData;
    std::optional<QList<QVTLiabilityReportLoanSummaryInfo>> m_loanPayoffInfos;
    // The embedded net worth data still owes its notice.
    bool m_netWorthLoadOutstanding = false;
    QVTReportPassRun m_run;
};
