/*
 * Keeps the register's sort order, direction and descriptors, and reports new descriptors through
 * sortDidChange. A header click becomes a toggle action, a toggle becomes a sort command or a
 * sortBy call, and both end in apply, the one place that replaces the descriptors. The order and
 * direction can also be stored without a sort, so the toggles judge by the first descriptor and
 * not by m_order.
 */
#include "QVTTransactionTableSorting.h"

#include "QVTRegisterSortOrders.h"

namespace {

constexpr int kAccountOrder = 18;

} // namespace

std::optional<mirvo::SortDescriptor> QVTTransactionTableSorting::firstSortDescriptor() const
{
    if (m_descriptors.isEmpty())
        return std::nullopt;
    return m_descriptors.first();
}

bool QVTTransactionTableSorting::acendingFlipped() const
{
    const auto first = firstSortDescriptor();
    return first && !first->ascending;
}

void QVTTransactionTableSorting::sortBy(int order, bool ascending)
{
    // A new object already holds order 0 ascending, so without the test for empty descriptors
    // sortBy(0, true) would never do the first sort.
    if (order == m_order && ascending == m_ascending && !m_descriptors.isEmpty())
        return;
    m_order = order;
    m_ascending = ascending;
    apply(QVTRegisterSortOrders::sortDescriptors(order, ascending));
}

void QVTTransactionTableSorting::runSortCommand(int order)
{
    if (!QVTRegisterSortOrders::order(order))
        return;
    m_order = order;
    // The direction comes from m_ascending, so a caller that wants another one must store it
    // before the call.
    apply(QVTRegisterSortOrders::commandSortDescriptors(order, m_ascending));
}

bool QVTTransactionTableSorting::performToggleAction(const QString &action)
{
    if (!isToggleAction(action))
        return false;
    const QVTRegisterSortOrder *order = QVTRegisterSortOrders::orderForAction(action);
    const auto first = firstSortDescriptor();
    // The date command's key is the first of the register order's keys.
    const QString key = QString::fromLatin1(order->commandKeyPath ? order->commandKeyPath : "transaction.date");
    const bool sortsByKey = first && first->keyPath == key;
    // A new account sort starts ascending, while the toggles below keep the stored direction when
    // the key changes.
    if (order->number == kAccountOrder) {
        sortBy(kAccountOrder, sortsByKey ? acendingFlipped() : true);
        return true;
    }
    // Flipping follows the descriptor: if it is descending, acendingFlipped gives true and the
    // command sorts ascending.
    if (sortsByKey)
        m_ascending = acendingFlipped();
    runSortCommand(order->number);
    return true;
}

bool QVTTransactionTableSorting::isToggleAction(const QString &action)
{
    return action.startsWith(QLatin1String("toggle")) && QVTRegisterSortOrders::orderForAction(action);
}

void QVTTransactionTableSorting::setTransactionTableViewSortOrder(int order)
{
    m_order = order;
    // For order 3, say, the rows keep their old descriptors while m_order already names the new
    // order.
    switch (order) {
    case 0: case 1: case 2: case 4: case 5: case 6: case 7: case 8:
        runSortCommand(order);
        break;
    default:
        break;
    }
}

void QVTTransactionTableSorting::setTransactionTableViewSortAscending(bool ascending)
{
    m_ascending = ascending;
    // Setting the same order again reruns its command in the new direction.
    setTransactionTableViewSortOrder(m_order);
}

bool QVTTransactionTableSorting::saveState(QVariantMap &state, bool baseAnswer) const
{
    state.insert(QLatin1String(kSortOrderStateKey), qint64(m_order));
    state.insert(QLatin1String(kSortOrderAscendingStateKey), m_ascending);
    return baseAnswer;
}

void QVTTransactionTableSorting::loadState(const QVariantMap &state)
{
    const QVariant order = state.value(QLatin1String(kSortOrderStateKey));
    const QVariant ascending = state.value(QLatin1String(kSortOrderAscendingStateKey));
    if (!order.isValid() || !ascending.isValid())
        return;
    // Going through sortBy leaves the rows alone when the saved state matches the current sort.
    sortBy(order.toInt(), ascending.toBool());
}

int QVTTransactionTableSorting::headerSortField() const
{
    return QVTRegisterSortOrders::headerField(m_order);
}

bool QVTTransactionTableSorting::willClickInTransactionTable(int field)
{
    return field != 0 && field != 1 && field != 14 && field != 22;
}

void QVTTransactionTableSorting::didClickInTransactionTable(int field)
{
    if (!willClickInTransactionTable(field))
        return;
    if (const QVTRegisterSortOrder *order = QVTRegisterSortOrders::orderForHeaderField(field))
        performToggleAction(QString::fromLatin1(order->toggleAction));
}

std::optional<QVTTransactionTableSorting::MenuItemState>
QVTTransactionTableSorting::validateMenuItem(const QString &action) const
{
    if (!isToggleAction(action))
        return std::nullopt;
    const QVTRegisterSortOrder *order = QVTRegisterSortOrders::orderForAction(action);
    MenuItemState state;
    // The account order reports no state, even while it is the current order.
    if (order->number != kAccountOrder) {
        state.hasState = true;
        state.on = m_order == order->number;
    }
    return state;
}

void QVTTransactionTableSorting::apply(SortDescriptors descriptors)
{
    // Stored before the callback, so a listener reading sortDescriptors gets the new ones.
    m_descriptors = std::move(descriptors);
    if (sortDidChange)
        sortDidChange();
}
