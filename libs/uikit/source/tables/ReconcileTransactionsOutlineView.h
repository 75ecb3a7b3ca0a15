#pragma once

#include "views/QVTMOutlineView.h"

#include <QList>
#include <QPointer>

#include <QMenu>

// The outlines of the reconcile window: which columns a transaction row, a
// split row and a transaction with splits may edit. Columns are the
// header's sections, named by the model's header data.
class ReconcileTransactionsOutlineView : public QVTMOutlineView
{
    Q_OBJECT

public:
    explicit ReconcileTransactionsOutlineView(QWidget *parent = nullptr);

    QString autosaveName() const { return m_autosaveName; }
    void setAutosaveName(const QString &name) { m_autosaveName = name; }
    virtual QString persistentColumnsAutosaveName() const;

    // Builds the column lists from the model's columns; run once the model is set.
    void awakeFromNib() { loadupEditableColumnRules(); }
    void loadupEditableColumnRules();
    const QList<int> &nonEditables() const { return m_nonEditables; }
    const QList<int> &canEditLineItemWithoutChildren() const { return m_canEditLineItemWithoutChildren; }
    const QList<int> &canEditLineItemChild() const { return m_canEditLineItemChild; }
    const QList<int> &canEditLineItemWithChildren() const { return m_canEditLineItemWithChildren; }

    // Every column but the check number; that one only for types that use checks.
    bool canEditColumn(int column, bool transactionTypeUsesChecks) const;
    // Whether a column right of the one being edited can be edited in the current row.
    bool editableColumnAvailable() const;
    bool extractValueFromComboBoxPopupList();

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);

    void setMenu(QMenu *menu) { m_menu = menu; }
    QMenu *menu() const { return m_menu; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QList<int> columnsWithIdentifiers(const QStringList &identifiers) const;
    QString columnIdentifier(int column) const;

    QString m_autosaveName;
    QList<int> m_nonEditables;
    QList<int> m_canEditLineItemWithoutChildren;
    QList<int> m_canEditLineItemChild;
    QList<int> m_canEditLineItemWithChildren;
    int m_rowHeight = 0;
    QPointer<QMenu> m_menu;
};
