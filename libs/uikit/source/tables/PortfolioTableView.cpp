#include "tables/PortfolioTableView.h"

void PortfolioTableView::loadupEditableColumnRules()
{
    PersistentColumnsTableView::loadupEditableColumnRules();
    // The list ends at the first identifier the table has no column for.
    QList<int> hidden;
    persistentColumns().captureAllTableColumns();
    for (const QString &identifier : {QStringLiteral("costBasisPerShare"), QStringLiteral("notes"),
                                      QStringLiteral("date"), QStringLiteral("gainOrLossPercentage")}) {
        const int column = persistentColumns().columnWithIdentifier(identifier);
        if (column < 0)
            break;
        hidden.append(column);
    }
    setHiddenOnFirstLaunch(hidden);
}
