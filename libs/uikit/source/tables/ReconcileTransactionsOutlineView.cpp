/*
 * Works out which columns of a reconcile outline may be edited and whether editing can move on to
 * a further column. Columns are recognised by the identifier in the model's header data, and
 * loadupEditableColumnRules() turns fixed identifier lists into lists of logical column numbers.
 * These lists are only as current as the last run, while canEditColumn() and
 * editableColumnAvailable() ask the model or header on each call. Context menus go through the
 * helpers shared with the other table views.
 */
#include "tables/ReconcileTransactionsOutlineView.h"

#include "tables/QVTComboBoxPopupEditing.h"
#include "tables/QVTPersistentColumns.h"
#include "tables/QVTTableViewInteraction.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

ReconcileTransactionsOutlineView::ReconcileTransactionsOutlineView(QWidget *parent)
    : QVTMOutlineView(parent)
{
}

QString ReconcileTransactionsOutlineView::persistentColumnsAutosaveName() const
{
    return QVTPersistentColumnsState::persistentColumnsAutosaveName(m_autosaveName, QStringLiteral("Regular Trans"));
}

QString ReconcileTransactionsOutlineView::columnIdentifier(int column) const
{
    // Without a model the identifier is empty, which matches none of the named columns.
    return model() ? model()->headerData(column, Qt::Horizontal, kQVTColumnIdentifierRole).toString() : QString();
}

QList<int> ReconcileTransactionsOutlineView::columnsWithIdentifiers(const QStringList &identifiers) const
{
    // A list ends at the first identifier the view has no column for.
    QList<int> columns;
    const int count = model() ? model()->columnCount() : 0;
    for (const QString &identifier : identifiers) {
        int found = -1;
        for (int column = 0; column < count && found < 0; ++column) {
            if (columnIdentifier(column) == identifier)
                found = column;
        }
        // The order of the identifiers therefore matters: for type, payee, amount and a model
        // without payee, only the type column is listed, even if amount exists.
        if (found < 0)
            break;
        columns.append(found);
    }
    return columns;
}

void ReconcileTransactionsOutlineView::loadupEditableColumnRules()
{
    // The numbers are logical columns, so moving sections in the header leaves them valid, but a
    // change of the model's columns calls for another run.
    m_nonEditables = columnsWithIdentifiers({"account", "balance", "image", "cleared"});
    m_canEditLineItemWithoutChildren =
        columnsWithIdentifiers({"type", "payee", "checkNumber", "amount", "note", "date", "category"});
    m_canEditLineItemChild = columnsWithIdentifiers({"payee", "amount", "category"});
    m_canEditLineItemWithChildren = columnsWithIdentifiers({"type", "payee", "checkNumber", "amount", "date", "note"});
}

bool ReconcileTransactionsOutlineView::canEditColumn(int column, bool transactionTypeUsesChecks) const
{
    return columnIdentifier(column) != QLatin1String("checkNumber") || transactionTypeUsesChecks;
}

bool ReconcileTransactionsOutlineView::editableColumnAvailable() const
{
    const QModelIndex edited = currentIndex();
    if (!edited.isValid())
        return false;
    // Columns can be moved, so "right of" goes by visual position: if logical column 2 is shown
    // first, the search from it starts at visual position 1, whatever logical column is there.
    for (int visual = header()->visualIndex(edited.column()) + 1; visual < header()->count(); ++visual) {
        const int column = header()->logicalIndex(visual);
        // Hidden sections keep a visual position and have to be passed over explicitly.
        if (header()->isSectionHidden(column))
            continue;
        const Qt::ItemFlags flags = edited.siblingAtColumn(column).flags();
        if (flags.testFlag(Qt::ItemIsEditable) && flags.testFlag(Qt::ItemIsEnabled))
            return true;
    }
    return false;
}

bool ReconcileTransactionsOutlineView::extractValueFromComboBoxPopupList()
{
    return QVTComboBoxPopupEditing::extractValueFromComboBoxPopupList(*this, currentIndex());
}

void ReconcileTransactionsOutlineView::setRowHeight(int height)
{
    m_rowHeight = height;
    setUniformRowHeights(true);
    // This replaces any style sheet set earlier on this view itself.
    setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(height));
    reset();
}

void ReconcileTransactionsOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    // m_menu turns null when the menu is destroyed; the row is then still selected and the event
    // accepted.
    QVTTableViewInteraction::showContextMenu(*this, m_menu, *event);
}
