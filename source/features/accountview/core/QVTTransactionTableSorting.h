#pragma once

#include "store/FetchRequest.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// The sort state of the register table: the sort order (0 to 18, or any
// other number restored from a saved state) and direction, and the sort
// descriptors its rows are arranged by. Header clicks, menu commands, the
// owner and saved view states drive it; every sort that takes effect is
// reported to `sortDidChange`, after which the table arranges its rows again,
// refreshes its header and places its editor.
//
// The forms differ on purpose: the general entry (`sortBy`) does nothing
// when nothing would change; the sort commands always sort, by their command
// key (the cleared command by "cleared", so cleared and reconciled rows sort
// together after a click but apart after a restored order 7); the toggles
// reverse the direction when the rows already sort by their key first.
class QVTTransactionTableSorting
{
public:
    using SortDescriptors = QList<mirvo::SortDescriptor>;

    static constexpr auto kSortOrderStateKey = "QVTTransactionTableViewControllerSortOrder";
    static constexpr auto kSortOrderAscendingStateKey = "QVTTransactionTableViewControllerSortOrderAscending";

    int transactionTableViewSortOrder() const { return m_order; }
    bool transactionTableViewSortAscending() const { return m_ascending; }
    // What the rows are arranged by; empty until the first sort.
    const SortDescriptors &sortDescriptors() const { return m_descriptors; }
    std::optional<mirvo::SortDescriptor> firstSortDescriptor() const;
    // Whether there is a first sort descriptor and it is descending.
    bool acendingFlipped() const;

    void sortBy(int order, bool ascending);
    // The sort command of the order ("sortByPayee" for 1): the order's
    // command key in the stored direction. Outside 0 to 18 it does nothing.
    void runSortCommand(int order);
    // A toggle action ("toggleSortByPayee:", the colon optional); false when
    // the name is no toggle action.
    bool performToggleAction(const QString &action);
    static bool isToggleAction(const QString &action);

    // Stores the order; orders 0, 1, 2, 4, 5, 6, 7 and 8 then run their sort
    // command, the others are only stored.
    void setTransactionTableViewSortOrder(int order);
    void setTransactionTableViewSortAscending(bool ascending);

    // The base's answer is passed through.
    bool saveState(QVariantMap &state, bool baseAnswer = true) const;
    // Sorts only when both keys are present.
    void loadState(const QVariantMap &state);

    // The header segment that shows the sort; 0 for an order outside 0 to 18.
    int headerSortField() const;
    // Fields 0, 1 and 14 (the pictures) and 22 (the filler) do not sort.
    static bool willClickInTransactionTable(int field);
    // Runs the toggle of the field's order; other fields do nothing.
    void didClickInTransactionTable(int field);

    struct MenuItemState
    {
        bool enabled = true;
        bool hasState = false;
        bool on = false;
    };
    // The check mark of a sort menu item; nullopt for actions that are not
    // the sort toggles.
    std::optional<MenuItemState> validateMenuItem(const QString &action) const;

    std::function<void()> sortDidChange;

private:
    void apply(SortDescriptors descriptors);

    int m_order = 0;
    bool m_ascending = true;
    SortDescriptors m_descriptors;
};
