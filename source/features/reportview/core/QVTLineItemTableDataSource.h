#pragma once

#include <QList>

class QVTLineItem;
class QVTLineItemTableData;

// Who hands a transaction list its line items: the report figure that was
// clicked, or the account view that prints its register.
class QVTLineItemTableDataSource
{
public:
    virtual ~QVTLineItemTableDataSource() = default;
    // The line items in the order the list shows them.
    virtual QList<QVTLineItem *> lineItemsForLineItemTable(QVTLineItemTableData &table) = 0;
};
