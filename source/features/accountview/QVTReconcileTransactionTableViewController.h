#pragma once

#include "QVTTransactionTableViewController.h"

// The register of the reconcile view. It is the ordinary register table,
// row colours included: its owner switches the tick column on while the
// statement is unlocked, hands it the statement and turns the editor's
// warnings off.
class QVTReconcileTransactionTableViewController : public QVTTransactionTableViewController
{
public:
    QVTReconcileTransactionTableViewController() = default;
};
