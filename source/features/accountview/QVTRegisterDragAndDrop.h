#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;
namespace mirvo {
class Error;
}
class QVTAccountsPackage;
class QVTLineItem;
class QVTTransactionTableViewController;

// The register as a drag source and a drop target. Rows dragged within one
// register reorder the transactions of one day (only in register order);
// rows from another register are copied into this account; receipt files
// become new transactions. Owned by the register table controller.
//
// Own drags carry the register's id under a private format: that, not the
// drag's source widget, tells a move inside this register from a copy.
class QVTRegisterDragAndDrop
{
public:
    // Where a drop goes: above a row, or on the whole table (row -1).
    enum class DropPosition { On = 0, Above = 1 };
    struct DropTarget
    {
        Qt::DropAction operation = Qt::IgnoreAction;
        int row = -1;
        DropPosition position = DropPosition::Above;
    };

    static constexpr auto kRegisterSourceMimeType = "application/x-mirvo-register-source";
    static constexpr auto kFileNamesMimeType = "text/uri-list";

    explicit QVTRegisterDragAndDrop(QVTTransactionTableViewController &tableController);

    // The formats the table writes and reads.
    static QStringList mimeTypes();
    const QString &sourceIdentifier() const { return m_sourceIdentifier; }
    bool isDragFromThisRegister(const QMimeData &data) const;

    // A row drag: the arranged rows' id list and transport form. False
    // without rows; true with nothing written when no transport form can be made.
    bool writeRowsWithIndexes(const QList<int> &rows, QMimeData &pasteboard) const;
    // The editor's drag of its line item: the two forms, also put on the
    // clipboard in place of what it held. Null without a line item.
    std::unique_ptr<QMimeData> pasteboardForDraggedLineItem(QVTLineItem *lineItem) const;
    // The row's picture; null when the line item is no row.
    QPixmap dragImageForLineItem(QVTLineItem *lineItem) const;

    // The operation a drop at the proposed place would do, and where it goes.
    DropTarget validateDrop(const QMimeData &data, int proposedRow, DropPosition proposedPosition) const;
    // Carries the drop out; false when nothing was done.
    bool acceptDrop(const QMimeData &data, int row, DropPosition position);

private:
    QVTAccountsPackage *package() const;
    bool isSourceAccountRegister() const;
    bool sortsInRegisterOrder() const;
    bool onSameDay(const QVTLineItem *lineItem, const QVTLineItem *other) const;
    bool fillPasteboard(const QList<QVTLineItem *> &lineItems, QMimeData &pasteboard, bool transportFormFirst) const;
    DropTarget validateMove(const QMimeData &data, int proposedRow) const;
    bool acceptReceipts(const QStringList &paths);
    bool acceptMove(const QMimeData &data, int row);
    bool acceptCopy(const QMimeData &data);
    void presentError(const mirvo::Error &error) const;

    QVTTransactionTableViewController &m_table;
    QString m_sourceIdentifier;
};
