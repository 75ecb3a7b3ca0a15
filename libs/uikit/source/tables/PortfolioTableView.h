#pragma once

#include "tables/PersistentColumnsTableView.h"

// The portfolio table of the securities views: on first use it hides the
// columns few people read.
class PortfolioTableView : public PersistentColumnsTableView
{
    Q_OBJECT

public:
    using PersistentColumnsTableView::PersistentColumnsTableView;

    QString autosaveName() const override { return QStringLiteral("PortfolioTableView"); }
    void loadupEditableColumnRules() override;
};
