#pragma once

#include "QVTLineItemTableData.h"
#include "QVTLineItemTableDataSource.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportPassRun.h"
#include "QVTReportTableDataSource.h"

#include "decimal/Decimal.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

class QVTCurrency;
class QVTLineItem;
class QVTPayeeReportTableDataSource;
class QVTPrimaryAccount;
class QVTReportLineItemQuery;

// One row of the payee table: a payee as first spelled (none for the line
// items whose transaction has no payee) and its signed total in the report
// currency.
struct QVTPayeeInfo
{
    std::optional<QString> payee;
    mirvo::Decimal amount;

    // By payee, ignoring case; the nameless row before every named one.
    static bool comparePayee(const QVTPayeeInfo &a, const QVTPayeeInfo &b);
};

// The transactions of one payee, the drill-down of a payee row: `title` is
// the payee (none for the transactions without one).
class QVTPayeeLineItemSubReportData : public QVTLineItemTableData
{
public:
    const std::optional<QString> &title() const { return m_title; }
    void setTitle(const std::optional<QString> &title) { m_title = title; }
    // Its payee is a name, its line items are asked of the payee table.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }

private:
    std::optional<QString> m_title;
};

// The payee summary: per payee the sum of every line item of the source
// accounts within the report's period, converted into the report currency
// and never rounded, listed alphabetically. Loads one account per turn of
// the event loop; a click on a payee lists its transactions.
class QVTPayeeReportTableData : public QVTReportCoordinatorDataSource,
                                public QVTReportTableDataSource,
                                public QVTLineItemTableDataSource
{
public:
    QVTPayeeReportTableData();
    ~QVTPayeeReportTableData() override;

    QVTPayeeReportTableDataSource *dataSource() const { return m_dataSource; }
    // The amounts kept from the last run belong to the old source's
    // document: they go with it.
    void setDataSource(QVTPayeeReportTableDataSource *dataSource);
    // The rows are dropped with the data; every load reads the source's
    // accounts afresh.
    bool reportCoordinatorDataOutlivesItsDocumentCopy() const override { return true; }

    QList<QVTPrimaryAccount *> sourceAccounts() const;
    QDateTime reportStartDate() const;
    QDateTime reportEndDate() const;
    QVTCurrency *currency() const;

    // The rows once a load has ended; none before.
    const std::optional<QList<QVTPayeeInfo>> &payeeInfos() const { return m_payeeInfos; }

    // The line items of one payee (none: those without a payee) within the
    // period, source account by source account in list order, each in
    // register order.
    QList<QVTLineItem *> lineItemsForPayee(const std::optional<QString> &payee) const;

    // Coordinator
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                        const QString &reportId) override;
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;

    // Table of payees
    QString titleForReportTable(QVTReportTable &table) override;
    quint64 numberOfRowsInReportTable(QVTReportTable &table) override;
    quint64 numberOfColumnsInReportTable(QVTReportTable &table) override;
    double reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth) override;
    QString reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QString reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column) override;
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToDidClickOnActiveColumn() const override { return true; }
    // Every cell of a row lists that payee's transactions.
    void reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64 column, quint64 row, QObject *view) override;

    // The drill-down of a row, its payee set; none past the last row.
    std::shared_ptr<QVTPayeeLineItemSubReportData> newLineItemSubReportForRow(quint64 row);

    // Answers only the drill-downs this class makes; any other list is a
    // programming error, reported, and gets nothing.
    QList<QVTLineItem *> lineItemsForLineItemTable(QVTLineItemTableData &table) override;

private:
    QList<QVTLineItem *> lineItemsInPeriod(QVTPrimaryAccount *account) const;
    void processAccountSnapShot(QVTPrimaryAccount *account);
    void finishRows();

    QVTPayeeReportTableDataSource *m_dataSource = nullptr;
    std::optional<QList<QVTPayeeInfo>> m_payeeInfos;
    QHash<QString, QVTPayeeInfo> m_cachedPayeeInfos;
    std::optional<QVTPayeeInfo> m_untitledPayee;
    // The source accounts' amounts and payees of the last run, kept for
    // the next while nothing they come from changes.
    std::shared_ptr<QVTReportLineItemQuery> m_lineItemQuery;
    QVTReportPassRun m_run;
};
