#pragma once

#include "QVTLineItemTableDataSource.h"
#include "QVTPrintOperation.h"

#include <QList>
#include <QString>

#include <memory>

class QVTLineItemTableData;
class QVTReportCoordinator;
class QVTReportMultiPageView;

// A register, cover flow or reconciliation printed as the report engine's
// transaction list ("transactions_layout"): the list's title and its table
// of line items over as many pages as it takes, with the report pages'
// headers and footers, on the page setup it is given.
class QVTRegisterReportPrintOperation : public QVTPrintOperation, private QVTLineItemTableDataSource
{
public:
    // The line items are taken now: the job prints what was visible when it
    // was made, however long the print panel stays open.
    QVTRegisterReportPrintOperation(const QPageLayout &printInfo, const QString &title,
                                    const QList<QVTLineItem *> &lineItems);
    ~QVTRegisterReportPrintOperation() override;

    const QString &title() const { return m_title; }
    const QList<QVTLineItem *> &lineItems() const { return m_lineItems; }
    // The pages as laid out for the page setup.
    QVTReportMultiPageView &pages() const { return *m_pages; }

protected:
    int printPages(QPainter &painter, QPagedPaintDevice &device) override;

private:
    QList<QVTLineItem *> lineItemsForLineItemTable(QVTLineItemTableData &table) override;

    QString m_title;
    QList<QVTLineItem *> m_lineItems;
    std::shared_ptr<QVTLineItemTableData> m_table;
    std::unique_ptr<QVTReportCoordinator> m_coordinator;
    std::unique_ptr<QVTReportMultiPageView> m_pages;
};
