#pragma once

#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportTableDataSource.h"

#include <QList>

#include <functional>
#include <optional>

class QObject;
class QVTLineItem;
class QVTLineItemTableDataSource;

// The transaction list: a title over one table with two rows per line item,
// the main row (date, payee, amount, balance or account) and the detail row
// (reconciled mark, category and memo). It is the last level of every
// drill-down and the printout of a register. It shows the line items its
// data source hands over, in that order; subclasses only add what tells the
// data source which ones to hand over.
class QVTLineItemTableData : public QVTReportCoordinatorDataSource, public QVTReportTableDataSource
{
public:
    // 0: seen from one account (register style); 1: line items of categories.
    enum DisplayStyle : qint32 { RegisterStyle = 0, CategoryStyle = 1 };

    QVTLineItemTableData();
    ~QVTLineItemTableData() override;

    QVTLineItemTableDataSource *dataSource() const { return m_dataSource; }
    // Not owned: whoever makes the list outlives it.
    void setDataSource(QVTLineItemTableDataSource *dataSource) { m_dataSource = dataSource; }
    qint32 displayStyle() const { return m_displayStyle; }
    void setDisplayStyle(qint32 style) { m_displayStyle = style; }
    QString tableTitle() const { return m_tableTitle; }
    void setTableTitle(const QString &title) { m_tableTitle = title; }
    bool showAccount() const { return m_showAccount; }
    void setShowAccount(bool show) { m_showAccount = show; }

    // Asked of the data source at first use and kept until invalidation.
    const QList<QVTLineItem *> &lineItems();
    // The line item of a table row; null past the end.
    QVTLineItem *lineItemForTableRow(quint64 row);

    // Always ready: the rows are computed when first asked.
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                  const QString &reportId) override;
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                        const QString &reportId) override;
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                           const QString &objectId) override;

    QString titleForReportTable(QVTReportTable &table) override;
    quint64 numberOfRowsInReportTable(QVTReportTable &table) override;
    quint64 numberOfColumnsInReportTable(QVTReportTable &table) override;
    double reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth) override;
    // Amounts and balances show whole; the payee is cut first.
    bool reportTableColumnShowsItsValuesWhole(QVTReportTable &table, quint64 column) override;
    QString reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QString reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column) override;
    QColor reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &table, quint64 column, quint64 row) override;

    bool respondsToColumnExtentOfColumn() const override { return true; }
    quint64 reportTableColumnExtentOfColumn(QVTReportTable &table, quint64 column, quint64 row) override;
    bool respondsToLineThicknessForRow() const override { return true; }
    double reportTableLineThicknessForRow(QVTReportTable &table, quint64 row) override;
    bool respondsToLineThicknessForColumn() const override { return true; }
    double reportTableLineThicknessForColumn(QVTReportTable &table, quint64 column) override;
    bool respondsToActiveCellRangeForProposedRange() const override { return true; }
    QVTReportTableCellRange reportTableActiveCellRangeForProposedRange(QVTReportTable &table,
                                                                       const QVTReportTableCellRange &proposed) override;
    bool respondsToDidClickOnActiveColumn() const override { return true; }
    void reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64 column, quint64 row, QObject *view) override;
    bool respondsToRegionBreakRowForRowIndex() const override { return true; }
    quint64 reportTableRegionBreakRowForRowIndex(QVTReportTable &table, quint64 rowIndex, quint64 count) override;
    bool respondsToAddDataToPasteboard() const override { return true; }
    std::optional<QString> reportTableAddDataToPasteboard(QVTReportTable &table) override;

    // The list's own text for a copy: a header, then one row per line item
    // with one signed amount.
    QString copyText();

    // What a click on a line item does: a forecast one (posted only into the
    // report's scratch pad) is explained, any other is shown in its
    // register. Set by the window layer; without it a click does nothing.
    struct ClickHandlers
    {
        std::function<void(QObject *view)> showForecastNotice;
        std::function<void(QVTLineItem *lineItem, QObject *view)> displayLineItem;
    };
    static void setClickHandlers(ClickHandlers handlers);
    // What a click on a line item of any report does, through those handlers.
    static void displayClickedLineItem(QVTLineItem *lineItem, QObject *view);
    // The notice about a forecast line item.
    static QString forecastNoticeMessage();
    static QString forecastNoticeInformativeText();

    // The light yellow of a forecast line item's rows.
    static QColor forecastBackgroundColor();

private:
    QString mainRowValue(QVTLineItem &lineItem, quint64 column);
    QString detailRowValue(QVTLineItem &lineItem, quint64 column);

    QVTLineItemTableDataSource *m_dataSource = nullptr;
    std::optional<QList<QVTLineItem *>> m_lineItems;
    qint32 m_displayStyle = RegisterStyle;
    QString m_tableTitle;
    bool m_showAccount = false;
};
