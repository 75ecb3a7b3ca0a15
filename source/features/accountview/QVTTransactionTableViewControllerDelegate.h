#pragma once

#include <QList>

class QVTTransactionTableViewController;
class QVTLineItem;
// What the register table tells its owner; every operation is optional (empty default).
class QVTTransactionTableViewControllerDelegate {
public:
    virtual ~QVTTransactionTableViewControllerDelegate() = default;
    virtual void transactionTableViewControllerDidEditLineItem(QVTTransactionTableViewController * /*controller*/, QVTLineItem * /*lineItem*/) { }
    virtual void transactionTableViewControllerDidSelectLineItems(QVTTransactionTableViewController * /*controller*/, const QList<QVTLineItem *> & /*lineItems*/) { }
    virtual void transactionTableViewControllerDidAddSelectionLineItems(QVTTransactionTableViewController * /*controller*/, const QList<QVTLineItem *> & /*lineItems*/) { }
    virtual void transactionTableViewControllerDidRemoveSelectionLineItems(QVTTransactionTableViewController * /*controller*/, const QList<QVTLineItem *> & /*lineItems*/) { }
};
