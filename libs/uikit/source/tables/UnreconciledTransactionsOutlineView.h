#pragma once

#include "tables/ReconcileTransactionsOutlineView.h"

// The outline of transactions not yet reconciled.
class UnreconciledTransactionsOutlineView : public ReconcileTransactionsOutlineView
{
    Q_OBJECT

public:
    using ReconcileTransactionsOutlineView::ReconcileTransactionsOutlineView;

    QString persistentColumnsAutosaveName() const override;
};
