/*
 * Prints a list of line items through the report engine. The object is itself the data source of
 * its table: the table asks back for the items, the coordinator lays the table out by the
 * transactions layout, and the page view breaks the result into pages and paints them.
 */
#include "QVTRegisterReportPrintOperation.h"

#include "QVTLineItemTableData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportMultiPageView.h"

#include <QPagedPaintDevice>


QVTRegisterReportPrintOperation::QVTRegisterReportPrintOperation(const QPageLayout &printInfo, const QString &title,
                                                                 const QList<QVTLineItem *> &lineItems)
    : QVTPrintOperation(printInfo)
    , m_title(title)
    , m_lineItems(lineItems)
    , m_table(std::make_shared<QVTLineItemTableData>())
    , m_coordinator(std::make_unique<QVTReportCoordinator>())
    , m_pages(std::make_unique<QVTReportMultiPageView>())
{
    m_table->setDataSource(this);
    m_table->setDisplayStyle(QVTLineItemTableData::RegisterStyle);
    m_table->setTableTitle(title);
    m_coordinator->setRootReportLayout(qvtShippedReportLayout(QStringLiteral("transactions_layout")), m_table);
    m_pages->setPrintInfo(printInfo);
    m_pages->setReportCoordinator(m_coordinator.get());
    m_pages->layoutIfNeeded();
}

QVTRegisterReportPrintOperation::~QVTRegisterReportPrintOperation()
{
    // Pointers are undone from the outside in: the view lets go of the coordinator first. The
    // table is shared, so it may outlive this object and must not keep it as its source.
    m_pages->setReportCoordinator(nullptr);
    m_table->setDataSource(nullptr);
}

QList<QVTLineItem *> QVTRegisterReportPrintOperation::lineItemsForLineItemTable(QVTLineItemTableData &)
{
    return m_lineItems;
}

int QVTRegisterReportPrintOperation::printPages(QPainter &painter, QPagedPaintDevice &device)
{
    m_pages->layoutIfNeeded();
    return m_pages->printPages(painter, device);
}
