#pragma once

#include <QList>

class QVTTransactionTemplate;

// The sorts of the template table: one key per sort order, no secondary
// key, and the header field that marks each.
namespace QVTTransactionTemplateTableSort {

enum SortOrder : qint32 {
    ByNextDate = 0,
    ByTitle = 1,
    ByWithdrawal = 2, // both amount orders sort by the signed amount;
    ByDeposit = 3,    // only the marked header field differs
    ByCategory = 4,
    ByMemo = 5,
    ByAccount = 6,
    ByType = 7,
};

// Whether the order has a key (0 to 7); any other order leaves the list unsorted.
bool hasSortKey(qint32 order);
// The header field showing the order; 0 (no field) for an order without a key.
qint32 headerFieldForSortOrder(qint32 order);
// The order a click on the field sorts by; none for the icon, schedule and
// unused fields.
bool sortOrderForHeaderField(qint32 field, qint32 *order);
// Fields 1 (the icon), 6 (the disclosure) and 11 take no click.
bool headerFieldTakesClick(qint32 field);

// The templates by the order's key, keeping the given order among equals;
// absent values sort first when ascending. An order without a key answers
// the list as given.
QList<QVTTransactionTemplate *> sorted(const QList<QVTTransactionTemplate *> &templates, qint32 order, bool ascending);

} // namespace QVTTransactionTemplateTableSort
