#pragma once

#include <QList>
#include <QString>

class QVTLineItem;
class QVTPrimaryAccount;
class QVTStatement;

// What the reconcile view offers for a statement and the counts its
// figures show, without a widget.
namespace QVTReconcileLineItems {

// The account's line items that belong to no statement, in register order.
QList<QVTLineItem *> unreconciledLineItems(QVTPrimaryAccount &account);
qsizetype unreconciledLineItemCount(QVTPrimaryAccount &account);

struct Offer
{
    QList<QVTLineItem *> lineItems;
    // How many of them belong to no statement (0 while locked).
    qsizetype unreconciledCount = 0;
};

// Unlocked: every line item of the account without a statement together
// with the statement's own; locked: the statement's own only. Ordered by
// the transaction's date, then its creation time (the register's intra-day
// order plays no part); line items without a date come first.
Offer offeredLineItems(QVTPrimaryAccount *account, const QVTStatement *statement, bool locked);

// The order above, kept stable among equals.
void sortByDateAndCreationTime(QList<QVTLineItem *> &lineItems);

// "%d reconciled" with the statement's line items (0 without a statement).
QString totalReconciledDescription(const QVTStatement *statement);
// "%d unreconciled".
QString unreconciledDescription(qsizetype count);

} // namespace QVTReconcileLineItems
