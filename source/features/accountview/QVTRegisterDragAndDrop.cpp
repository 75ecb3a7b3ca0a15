/*
 * Writes line items into mime data and turns drops into moves, copies or new transactions. Both
 * kinds of drag go through fillPasteboard, which stores an id list, a transport archive and this
 * object's own identifier. For a drop, validateDrop names the operation and acceptDrop carries it
 * out; both look at files first, then at the register's own drags, then at the archive. The
 * accepting methods check the account, and a move also its sort order, again instead of relying on
 * the earlier answer.
 */
#include "QVTRegisterDragAndDrop.h"

#include "QVTNeatReceiptsUtility.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewController.h"
#include "QVTUserInteraction.h"

#include "base/QVTFCalendarInterval.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "store/ManagedObjectContext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace {

// The role an account must have before its register takes a drop of any kind.
constexpr qint32 kSourceAccountRole = 1;

QString lineItemIdsType()
{
    return QString::fromLatin1(kQVTLineItemIDsPboardType);
}

QString transportFormType()
{
    return QString::fromLatin1(kQVTDehydratedTransactionPboardType);
}

// Only files on this machine can be receipts.
QStringList localFilePaths(const QMimeData &data)
{
    // Other URLs are dropped silently: two local files and a web address give two paths, and a web
    // address alone gives an empty list.
    QStringList paths;
    for (const QUrl &url : data.urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

} // namespace

// The identifier is random for each object, so two registers showing the same account still count
// as different sources, and a drag between them is a copy.
QVTRegisterDragAndDrop::QVTRegisterDragAndDrop(QVTTransactionTableViewController &tableController)
    : m_table(tableController), m_sourceIdentifier(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

QStringList QVTRegisterDragAndDrop::mimeTypes()
{
    return {lineItemIdsType(), transportFormType(), QString::fromLatin1(kFileNamesMimeType)};
}

bool QVTRegisterDragAndDrop::isDragFromThisRegister(const QMimeData &data) const
{
    return QString::fromUtf8(data.data(QString::fromLatin1(kRegisterSourceMimeType))) == m_sourceIdentifier;
}

QVTAccountsPackage *QVTRegisterDragAndDrop::package() const
{
    QVTPrimaryAccount *account = m_table.primaryAccount();
    return account ? account->accountsPackage() : nullptr;
}

bool QVTRegisterDragAndDrop::isSourceAccountRegister() const
{
    const QVTPrimaryAccount *account = m_table.primaryAccount();
    // The package is part of the test, so code that has passed it may dereference package() and
    // the primary account without checking them again.
    return account && account->accountRole() == kSourceAccountRole && package();
}

bool QVTRegisterDragAndDrop::sortsInRegisterOrder() const
{
    // Moving rows is allowed under sort order 0 alone; under another order a drop position would
    // not correspond to a place in the account's own sequence.
    return m_table.sorting().transactionTableViewSortOrder() == 0;
}

bool QVTRegisterDragAndDrop::onSameDay(const QVTLineItem *lineItem, const QVTLineItem *other) const
{
    // Either line item may be null, as happens above the first row and below the last one; the
    // answer is then false, as it is without a package.
    const QVTTransaction *first = lineItem ? lineItem->transaction() : nullptr;
    const QVTTransaction *second = other ? other->transaction() : nullptr;
    QVTAccountsPackage *accountsPackage = package();
    if (!first || !second || !accountsPackage)
        return false;
    return date(accountsPackage->packageCalendar(), first->date(), second->date());
}

// ---- the drag source -------------------------------------------------------------------------

bool QVTRegisterDragAndDrop::fillPasteboard(const QList<QVTLineItem *> &lineItems, QMimeData &pasteboard,
                                            bool transportFormFirst) const
{
    // A register without a primary account can still be dragged from: the first line item then
    // supplies the package.
    QVTAccountsPackage *accountsPackage = package();
    if (!accountsPackage && !lineItems.isEmpty())
        accountsPackage = lineItems.first()->accountsPackage();
    if (!accountsPackage)
        return false;
    const QList<QVTDehydratedTransaction> forms = accountsPackage->dehyratedTransactionsFromLineItems(lineItems);
    if (forms.isEmpty())
        return false;
    mirvo::Error error;
    const QByteArray transport = QVTDehydratedTransaction::pasteboardData(forms, &error);
    if (transport.isEmpty())
        return false;
    // Both failure exits lie before the first setData, so a false result leaves the pasteboard as
    // it was.
    const QByteArray ids = accountsPackage->pasteboardLineItemIdDataForLineItems(lineItems);
    // QMimeData lists its formats in the order they were set, so the form written first is the one
    // offered first to a receiver that goes by that order.
    if (transportFormFirst) {
        pasteboard.setData(transportFormType(), transport);
        pasteboard.setData(lineItemIdsType(), ids);
    } else {
        pasteboard.setData(lineItemIdsType(), ids);
        pasteboard.setData(transportFormType(), transport);
    }
    pasteboard.setData(QString::fromLatin1(kRegisterSourceMimeType), m_sourceIdentifier.toUtf8());
    return true;
}

bool QVTRegisterDragAndDrop::writeRowsWithIndexes(const QList<int> &rows, QMimeData &pasteboard) const
{
    // Rows are written in ascending order and once each, whatever the caller passes: {5, 2, 5}
    // becomes 2, 5. Rows without a line item are skipped below.
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QList<QVTLineItem *> lineItems;
    for (int row : std::as_const(sorted))
        if (QVTLineItem *lineItem = m_table.lineItemForTableRow(row))
            lineItems.append(lineItem);
    if (lineItems.isEmpty())
        return false;
    // A transport form that cannot be made leaves the drag empty, not refused.
    fillPasteboard(lineItems, pasteboard, false);
    return true;
}

std::unique_ptr<QMimeData> QVTRegisterDragAndDrop::pasteboardForDraggedLineItem(QVTLineItem *lineItem) const
{
    if (!lineItem)
        return nullptr;
    auto dragged = std::make_unique<QMimeData>();
    fillPasteboard({lineItem}, *dragged, true);
    // The clipboard takes a copy of its own: the drag owns the other.
    auto general = std::make_unique<QMimeData>();
    // QMimeData cannot be copied as an object, so its contents are copied format by format, the
    // register's identifier included.
    for (const QString &format : dragged->formats())
        general->setData(format, dragged->data(format));
    // The clipboard takes ownership, hence the release. Without a clipboard the copy is freed on
    // return.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(general.release());
    return dragged;
}

QPixmap QVTRegisterDragAndDrop::dragImageForLineItem(QVTLineItem *lineItem) const
{
    const int row = m_table.tableRowForLineItem(lineItem);
    QVTTransactionTableView *table = m_table.lineItemTableView();
    if (row < 0 || !table)
        return {};
    // In viewport coordinates, across the full visible width, because the viewport is what gets
    // grabbed.
    const QRect rowRect(0, table->rowViewportPosition(row), table->viewport()->width(), table->rowHeight(row));
    return table->viewport()->grab(rowRect);
}

// ---- the drop target -------------------------------------------------------------------------

QVTRegisterDragAndDrop::DropTarget QVTRegisterDragAndDrop::validateDrop(const QMimeData &data, int proposedRow,
                                                                        DropPosition proposedPosition) const
{
    // Once a file list is present the other formats are not considered, even if the files turn out
    // not to be valid receipts. An accepted one targets the whole table, not a row.
    if (data.hasFormat(QString::fromLatin1(kFileNamesMimeType))) {
        // A smart or group register takes no receipt: offering the drop
        // there would only be refused when it lands.
        if (isSourceAccountRegister() && QVTNeatReceiptsUtility::shared().validNeatReceiptsFilePaths(localFilePaths(data)))
            return {Qt::CopyAction, -1, DropPosition::On};
        return {};
    }
    // A register's own drag is a move or nothing; it does not fall through to the copy below,
    // which would duplicate the transactions.
    if (isDragFromThisRegister(data))
        return isSourceAccountRegister() ? validateMove(data, proposedRow) : DropTarget();
    // The data itself is tested, not just the format's presence, so an empty archive is not
    // offered. The proposed row is handed back unchanged, though acceptCopy makes no use of a row.
    if (isSourceAccountRegister() && !data.data(transportFormType()).isEmpty())
        return {Qt::CopyAction, proposedRow, proposedPosition};
    return {};
}

QVTRegisterDragAndDrop::DropTarget QVTRegisterDragAndDrop::validateMove(const QMimeData &data, int proposedRow) const
{
    const QList<QVTLineItem *> &rows = m_table.arrangedLineItems();
    const int count = int(rows.size());
    if (!sortsInRegisterOrder() || proposedRow > count)
        return {};
    // The two neighbours of the gap. With 5 rows, a drop at 0 has only rows[0] below it, a drop at
    // 5 only rows[4] above it, and -1 has neither and is refused.
    const QVTLineItem *below = proposedRow >= 0 && proposedRow < count ? rows.at(proposedRow) : nullptr;
    const QVTLineItem *above = proposedRow >= 1 && proposedRow - 1 < count ? rows.at(proposedRow - 1) : nullptr;
    if (!below && !above)
        return {};
    const QList<QVTLineItem *> dragged = package()->lineItemsFromPasteboardLineItemIdData(data.data(lineItemIdsType()));
    // One dragged line item sharing a day with either neighbour is enough to offer the move;
    // acceptMove then decides for each item separately and passes over those that do not fit.
    const bool sameDay = std::any_of(dragged.cbegin(), dragged.cend(), [&](const QVTLineItem *lineItem) {
        return onSameDay(lineItem, below) || onSameDay(lineItem, above);
    });
    if (!sameDay)
        return {};
    return {Qt::MoveAction, proposedRow, DropPosition::Above};
}

bool QVTRegisterDragAndDrop::acceptDrop(const QMimeData &data, int row, DropPosition)
{
    if (data.hasFormat(QString::fromLatin1(kFileNamesMimeType)))
        return acceptReceipts(localFilePaths(data));
    if (isDragFromThisRegister(data) && data.hasFormat(lineItemIdsType()))
        return acceptMove(data, row);
    if (!data.data(transportFormType()).isEmpty())
        return acceptCopy(data);
    return false;
}

bool QVTRegisterDragAndDrop::acceptReceipts(const QStringList &paths)
{
    const QVTNeatReceiptsUtility &receipts = QVTNeatReceiptsUtility::shared();
    if (!isSourceAccountRegister() || !receipts.validNeatReceiptsFilePaths(paths))
        return false;
    // The insertion comes before the save, and the selection after the pending changes are
    // processed; selecting earlier would look for rows the register does not have yet.
    const QList<QVTLineItem *> lineItems = receipts.insertLineItemsInAccount(m_table.primaryAccount(), paths);
    if (lineItems.isEmpty())
        return false;
    QVTAccountsPackage *accountsPackage = package();
    mirvo::Error error;
    // A failed save is shown; the new transactions stay and are selected.
    if (!accountsPackage->save(&error))
        presentError(error);
    // The register refills from the change notices before it selects.
    accountsPackage->managedObjectContext()->processPendingChanges();
    m_table.selectLineItems(lineItems);
    return true;
}

bool QVTRegisterDragAndDrop::acceptMove(const QMimeData &data, int row)
{
    // The rows as they are now: each move may refill the register.
    const QList<QVTLineItem *> rows = m_table.arrangedLineItems();
    const int count = int(rows.size());
    if (!isSourceAccountRegister() || !sortsInRegisterOrder() || row < 0 || row > count)
        return false;
    const bool ascending = m_table.sorting().transactionTableViewSortAscending();
    QVTPrimaryAccount *account = m_table.primaryAccount();
    const QList<QVTLineItem *> dragged = package()->lineItemsFromPasteboardLineItemIdData(data.data(lineItemIdsType()));
    bool movedLast = false;
    for (QVTLineItem *lineItem : dragged) {
        // Above the drop row's item, or after the last row at the table's end.
        QVTLineItem *target = row < count ? rows.at(row) : (count > 0 ? rows.at(count - 1) : nullptr);
        // The flag refers to the account's order, not the screen. Dropping at row 2 of 5 means
        // before rows[2] when ascending, but after it when descending, since later items are then
        // shown higher. At row 5 the target is rows[4] and the flag flips, because the item goes
        // below it.
        bool before = row < count ? ascending : !ascending;
        if (!onSameDay(lineItem, target)) {
            // The row above the drop row may lie on the line item's day.
            target = row >= 1 && onSameDay(lineItem, rows.at(row - 1)) ? rows.at(row - 1) : nullptr;
            // Landing below the target on screen means after it when ascending and before it when
            // descending. If this neighbour is on another day too, the target stays null and the
            // line item is not moved.
            before = !ascending;
        }
        movedLast = target != nullptr;
        if (target)
            account->moveLineItem(lineItem, target, before);
    }
    return movedLast;
}

bool QVTRegisterDragAndDrop::acceptCopy(const QMimeData &data)
{
    if (!isSourceAccountRegister())
        return false;
    // Outside input: damaged or foreign archives are refused by the reader,
    // and nothing is inserted.
    mirvo::Error error;
    // An empty optional means the archive could not be read, which is different from a readable
    // archive holding no transactions.
    const std::optional<QList<QVTDehydratedTransaction>> forms =
        QVTDehydratedTransaction::transactionsFromPasteboardData(data.data(transportFormType()), &error);
    if (!forms) {
        presentError(error);
        return false;
    }
    m_table.primaryAccount()->hydrateTransactionsFromDehyratedTransactions(*forms, &error);
    // The error object is the only sign of failure looked at here, so it has to be checked after
    // the call.
    if (!error.isNull()) {
        presentError(error);
        return false;
    }
    return true;
}

void QVTRegisterDragAndDrop::presentError(const mirvo::Error &error) const
{
    // Without a table the error is presented with a null window.
    QVTTransactionTableView *table = m_table.lineItemTableView();
    QVTUserInteraction::current().presentError(error, table ? table->window() : nullptr);
}
