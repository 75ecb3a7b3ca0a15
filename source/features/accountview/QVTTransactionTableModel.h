#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <functional>

class QMimeData;
class QVTLineItem;

// The register's rows: the arranged line items, one per row, in two
// columns, the tick box ("selection") and the row itself ("lineItem").
class QVTTransactionTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { SelectionColumn = 0, LineItemColumn = 1 };

    explicit QVTTransactionTableModel(QObject *parent = nullptr);

    void setArrangedLineItems(const QList<QVTLineItem *> &lineItems);
    const QList<QVTLineItem *> &arrangedLineItems() const { return m_lineItems; }
    // Null outside the rows.
    QVTLineItem *lineItemAt(int row) const;
    // -1 when the line item is no row.
    int rowOf(const QVTLineItem *lineItem) const;
    // Every row's tick and row cell drawn again.
    void reloadAll();

    // Whether a row's line item is ticked, and what a click on its tick box does.
    std::function<bool(const QVTLineItem *)> isTicked;
    std::function<void(int row)> toggleTick;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // -- register drag and drop. A drop at row -1 goes on the whole table,
    // at another row above it. Unset hooks: no drag, no drop.
    std::function<bool(const QList<int> &rows, QMimeData &data)> writeRows;
    std::function<Qt::DropAction(const QMimeData &data, int row)> dropOperation;
    std::function<bool(const QMimeData &data, int row)> acceptDrop;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    // -- end register drag and drop

private:
    QList<QVTLineItem *> m_lineItems;
    // Row by line item, built on the first look-up after a refill.
    mutable QHash<const QVTLineItem *, int> m_rows;
    mutable bool m_rowsBuilt = false;
};
