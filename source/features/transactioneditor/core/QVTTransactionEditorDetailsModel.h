#pragma once

#include "QVTTransactionEditorSplitLines.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class QVTFNumberFormatter;

// The editor's split-lines table: one row per split line shown, the columns
// of the one- or multi-currency set. Display and edit text go through each
// cell's formatter (account amounts in the line's account currency, the
// transaction amount in the transaction's); edits go through the split
// lines' balancing. Rows follow the split lines as they change. The split
// lines must outlive the model.
class QVTTransactionEditorDetailsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        // In headerData: the column's identifier, under the role the
        // split-items table reads it by.
        ColumnIdentifierRole = Qt::UserRole,
        // The cell's value itself: a Decimal, a text, or null for nil.
        ValueRole = Qt::UserRole + 1,
    };

    explicit QVTTransactionEditorDetailsModel(QVTTransactionEditorSplitLines &splitLines, QObject *parent = nullptr);

    // The account amount, rate and transaction amount columns instead of
    // withdrawal and deposit. Only a change swaps the columns.
    bool showMultiCurrnecyDetails() const { return m_showMultiCurrnecyDetails; }
    void setShowMultiCurrnecyDetails(bool show);

    QString columnIdentifier(int column) const { return m_columns.value(column); }
    int columnForIdentifier(const QString &identifier) const { return int(m_columns.indexOf(identifier)); }
    QVTLineItem *splitItemAtRowIndex(int row) const { return m_rows.value(row); }
    // Null for cells that show no money; the rate column's own formatter.
    const QVTFNumberFormatter *formatterForIndex(const QModelIndex &index) const;

    // setData with the split lines' answer: NeedsEditing lets the editor
    // run its begin-editing gate and write again.
    QVTTransactionEditorSplitLines::Answer setValue(const QModelIndex &index, const QVariant &value,
                                                    mirvo::Error *error = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void followSplitLines();
    void refreshRow(QVTLineItem *lineItem);
    QString text(const QVTLineItem &lineItem, const QString &column) const;
    // Typed text read by the cell's formatter; other values pass unchanged.
    bool parse(const QModelIndex &index, const QVariant &typed, QVariant *value, mirvo::Error *error) const;

    QVTTransactionEditorSplitLines &m_splitLines;
    QList<QVTLineItem *> m_rows;
    QStringList m_columns;
    bool m_showMultiCurrnecyDetails = false;
};
