#pragma once

#include "core/Error.h"
#include "notifications/ObserverToken.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <vector>

namespace mirvo {
class UserDefaults;
}

class QVTLineItem;

// The split lines of the editor's line item (the other line items of its
// transaction) and who absorbs the difference when one of them changes: the
// register line itself, or a split line, which is then suppressed from the
// list and shown on its own. Edits, additions and removals change the
// transaction only while the line item is the editing copy; otherwise they
// answer NeedsEditing, so that the editor can run its begin-editing gate
// and ask again.
//
// The transaction's line items are observed: adding or deleting one from
// anywhere rebuilds the list (contentChanged), a change of a split line's
// amount, rate, memo or account reports that line (splitLineValuesChanged).
// reload() rebuilds on demand. The line item must outlive its use here:
// set another one (or none) before its package goes away.
class QVTTransactionEditorSplitLines : public QObject
{
    Q_OBJECT

public:
    enum class Answer {
        Done,
        // The line item is not the editing copy: begin editing, then ask again.
        NeedsEditing,
        // Not allowed or not possible now; nothing changed.
        Refused,
    };

    explicit QVTTransactionEditorSplitLines(mirvo::UserDefaults &defaults, QObject *parent = nullptr);
    ~QVTTransactionEditorSplitLines() override;

    // The editor's line item: the scratch-pad copy while editing, the main
    // package's line item while only showing. Forgets the suppressed line.
    void setLineItem(QVTLineItem *lineItem, bool editing);
    QVTLineItem *lineItem() const { return m_lineItem; }
    bool isEditing() const { return m_editing && m_lineItem; }

    // The split lines shown, in the transaction's order, without the
    // suppressed line; row r is splitLines()[r].
    const QList<QVTLineItem *> &splitLines() const { return m_splitLines; }
    QVTLineItem *splitItemAtRowIndex(qsizetype row) const;
    qsizetype rowOfSplitItem(const QVTLineItem *lineItem) const { return m_splitLines.indexOf(lineItem); }
    void reload();

    // The line item that takes up the difference of a change, never
    // `excluded`; null when none is suitable.
    QVTLineItem *lineItemForBalancing(const QVTLineItem *excluded) const;

    // YES: the register line absorbs the difference; NO: a split line does.
    // Starts from the user default and writes it at every setting.
    bool useMainLineItemForBalance() const { return m_useMainLineItemForBalance; }
    void setUseMainLineItemForBalance(bool use);

    QVTLineItem *suppressedLineItem() const { return m_suppressedLineItem; }
    void setSuppressedLineItem(QVTLineItem *lineItem);
    // Whether the suppressed line's amount fields show: it has a non-zero amount.
    bool showSuppressedLineItemDetails() const { return m_showSuppressedLineItemDetails; }
    void setShowSuppressedLineItemDetails(bool show);

    // A cell edit of the row's split line by column identifier: amount
    // columns rebalance onto the balancing line item (inserting one when
    // none is suitable and the transaction no longer balances); category
    // and memo are written as they are. A value the column's validator
    // refuses, an unknown column or row is Refused with the error.
    Answer setValue(qsizetype row, const QString &column, const QVariant &value, mirvo::Error *error = nullptr);
    QVariant value(qsizetype row, const QString &column) const;

    // Appends a new, empty split line; `newRow` receives its row.
    Answer addSplitItem(qsizetype *newRow = nullptr);
    // Deletes the split lines of `selectedRows` (in that order); balancing
    // moves off a deleted line, or onto a new one when the transaction
    // would not balance. `rowToSelect` receives the row to select after
    // (the new balancing line, else `selectedRow` or the last row), or -1.
    Answer removeSplitItems(const QList<qsizetype> &selectedRows, qsizetype selectedRow,
                            qsizetype *rowToSelect = nullptr);
    // Split lines belong to transactions with a cash value; a transfer-
    // capable investment type only with the transfer distribution.
    bool canAddSplitItem() const;
    // The same, with at least two lines shown and one of them selected.
    bool canRemoveSplitItem(const QList<qsizetype> &selectedRows) const;

    // Whether a split line is in a currency other than the transaction's,
    // so the table wants its multi-currency columns.
    bool anySplitLineCanVaryExchangeRate() const;

Q_SIGNALS:
    void contentChanged();
    void splitLineValuesChanged(QVTLineItem *lineItem);
    void suppressedLineItemChanged();

private:
    // Holds content rebuilds back while an edit of our own is in progress.
    class RebuildGuard;

    void observeTransaction();
    void observeSplitLines(const QList<QVTLineItem *> &splitLines);
    void rebuild();
    void updateShowSuppressedLineItemDetails();
    bool isSuppressible(const QVTLineItem *lineItem) const;

    mirvo::UserDefaults &m_defaults;
    QVTLineItem *m_lineItem = nullptr;
    bool m_editing = false;
    QList<QVTLineItem *> m_splitLines;
    QVTLineItem *m_suppressedLineItem = nullptr;
    bool m_useMainLineItemForBalance = false;
    bool m_showSuppressedLineItemDetails = false;
    int m_rebuildHeld = 0;
    bool m_rebuildPending = false;
    mirvo::ObserverToken m_lineItemsToken;
    QList<QVTLineItem *> m_observedSplitLines;
    std::vector<mirvo::ObserverToken> m_valueTokens;
};
