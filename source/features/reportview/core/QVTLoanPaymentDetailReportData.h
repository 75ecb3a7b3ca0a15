#pragma once

#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportTableDataSource.h"

#include "loans/QVTLoanPaymentInfo.h"

#include <optional>

class QVTCurrency;
class QVTLoanPaymentDetailReportDataSource;
class QVTPrimaryAccount;

// The payment schedule of one debt at one payment: every payment until the
// debt is paid off, split into interest and principal, with the balance
// left. Computed when first asked and kept until flushed, so it is always
// ready for the coordinator.
class QVTLoanPaymentDetailReportData : public QVTReportCoordinatorDataSource, public QVTReportTableDataSource
{
public:
    QVTLoanPaymentDetailReportData();
    ~QVTLoanPaymentDetailReportData() override;

    QVTLoanPaymentDetailReportDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTLoanPaymentDetailReportDataSource *dataSource) { m_dataSource = dataSource; }
    // The debt shown. Only its unique id outlives a drop of the data: the
    // document copy the account came from may be gone by the next load,
    // which finds it again through the data source.
    QVTPrimaryAccount *account();
    const QString &accountID() const { return m_accountID; }
    void setAccount(QVTPrimaryAccount *account);

    QVTCurrency *currency();
    const QVTLoanPaymentInfos &loanPaymentInfos();
    void flushCache() { m_loanPaymentInfos.reset(); }

    // The subtitle: "%@ at %@, payment %@, total interest %@".
    QString subtitle();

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

    // Table of the schedule
    QString titleForReportTable(QVTReportTable &table) override;
    quint64 numberOfRowsInReportTable(QVTReportTable &table) override;
    quint64 numberOfColumnsInReportTable(QVTReportTable &table) override;
    double reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth) override;
    QString reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QString reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column) override;
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &table, quint64 column, quint64 row) override;

private:
    QVTLoanPaymentDetailReportDataSource *m_dataSource = nullptr;
    QString m_accountID;
    QVTPrimaryAccount *m_account = nullptr;
    std::optional<QVTLoanPaymentInfos> m_loanPaymentInfos;
};

// The schedule a drill-down of the debt report shows: it also carries which
// payment of the debt's row was clicked (0 the minimum, 1 and 2 the larger
// ones), for the parameter source to choose the payment by.
class QVTLoanPaymentDetailSubReportData : public QVTLoanPaymentDetailReportData
{
public:
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }
    quint64 paymentModifierIndex() const { return m_paymentModifierIndex; }
    void setPaymentModifierIndex(quint64 index) { m_paymentModifierIndex = index; }

private:
    quint64 m_paymentModifierIndex = 0;
};
