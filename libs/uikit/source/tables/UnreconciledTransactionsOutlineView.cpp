/*
 * Supplies a fallback text of its own for the layout key, so an unnamed outline of this kind does
 * not pass the base class's text.
 */
#include "tables/UnreconciledTransactionsOutlineView.h"

#include "tables/QVTPersistentColumnsState.h"

QString UnreconciledTransactionsOutlineView::persistentColumnsAutosaveName() const
{
    return QVTPersistentColumnsState::persistentColumnsAutosaveName(autosaveName(),
                                                                    QStringLiteral("Unreconciled Trans"));
}
