/*
 * Makes a group of accounts behave like one account by working from its ordered members. Line
 * items are gathered and sorted anew at each read, while the total balance is computed once and
 * cached. The cache does not notice changes by itself: refreshGroupTotalBalance has to be called
 * after a member's balance, currency, visibility or membership changes, and it passes the reset on
 * to the parent groups. Nested groups are handled by recursion, both for the hidden flag and for
 * the totals of hidden groups.
 */
#include "primary/QVTGroupAccount.h"

#include "primary/QVTAccountInsertion.h"
#include "primary/QVTAccountLineItemOrder.h"
#include "primary/QVTLineItem.h"

#include "store/ManagedObjectContext.h"

#include <algorithm>

using namespace mirvo;

namespace {
constexpr qint32 kGroupAccountType = 6;
}

// Children that are not primary accounts are dropped. The sort is stable, so members with equal
// indexes keep the order in which childAccounts gives them.
QList<QVTPrimaryAccount *> QVTGroupAccount::orderedChildAccounts() const
{
    QList<QVTPrimaryAccount *> members;
    for (QVTAccount *child : childAccounts())
        if (auto *member = dynamic_cast<QVTPrimaryAccount *>(child))
            members.append(member);
    std::stable_sort(members.begin(), members.end(),
                     [](const QVTPrimaryAccount *a, const QVTPrimaryAccount *b) { return a->index() < b->index(); });
    return members;
}

QList<QVTLineItem *> QVTGroupAccount::memberLineItems() const
{
    QList<QVTLineItem *> items;
    QSet<const ManagedObject *> seen;
    for (QVTPrimaryAccount *member : orderedChildAccounts()) {
        // Reads the member's own lineItems relationship, so a nested group is not expanded into
        // its members' items here. The set keeps an item from being listed twice while the list
        // keeps the order of first sight.
        for (ManagedObject *object : member->toMany(QStringLiteral("lineItems"))) {
            auto *item = dynamic_cast<QVTLineItem *>(object);
            if (item && !seen.contains(item)) {
                seen.insert(item);
                items.append(item);
            }
        }
    }
    return items;
}

QList<QVTLineItem *> QVTGroupAccount::orderedLineItems()
{
    QList<QVTLineItem *> items = memberLineItems();
    std::stable_sort(items.begin(), items.end(), [](const QVTLineItem *a, const QVTLineItem *b) {
        return QVTRegisterKey::of(a) < QVTRegisterKey::of(b);
    });
    return items;
}

void QVTGroupAccount::setHidden(bool hidden)
{
    QVTPrimaryAccount::setHidden(hidden);
    // The call is virtual, so a member that is itself a group passes the flag on to its own
    // members.
    for (QVTPrimaryAccount *member : orderedChildAccounts())
        member->setHidden(hidden);
}

// Visible members of 100 and 50 in one currency and a hidden plain account of 30 give 150. A
// visible member in a second currency ends the loop, and the group has no total.
std::optional<Decimal> QVTGroupAccount::groupTotalBalance() const
{
    if (m_groupTotalBalance)
        return *m_groupTotalBalance;
    Decimal total(0);
    QVTCurrency *currency = nullptr;
    bool mixed = false;
    for (QVTPrimaryAccount *member : orderedChildAccounts()) {
        auto *group = dynamic_cast<QVTGroupAccount *>(member);
        if (!member->isHidden()) {
            if (currency && member->currency() != currency) {
                mixed = true;
                break;
            }
            total = total.add(member->totalBalance()); // nil reads as 0
            currency = member->currency();
        } else if (group) {
            if (currency && group->groupCurrency() != currency) {
                mixed = true;
                break;
            }
            // A nested group without a total leaves this one without one too.
            const std::optional<Decimal> nested = group->groupTotalBalance();
            if (!nested) {
                mixed = true;
                break;
            }
            total = total.add(*nested);
            currency = group->groupCurrency();
        }
    }
    // The outer optional is filled either way, so "no total" is cached as an answer too and is not
    // worked out again at each call.
    m_groupTotalBalance = mixed ? std::optional<Decimal>() : std::optional<Decimal>(total);
    return *m_groupTotalBalance;
}

// Looks at hidden members as well, unlike the total: one hidden account in another currency is
// enough to make this null.
QVTCurrency *QVTGroupAccount::groupCurrency() const
{
    const QList<QVTPrimaryAccount *> members = orderedChildAccounts();
    if (members.isEmpty())
        return nullptr;
    QVTCurrency *currency = members.first()->currency();
    for (const QVTPrimaryAccount *member : members)
        if (member->currency() != currency)
            return nullptr;
    return currency;
}

void QVTGroupAccount::refreshGroupTotalBalance()
{
    // The parents are reset too because their cached totals may contain this one.
    m_groupTotalBalance.reset();
    if (QVTGroupAccount *parent = parentGroup())
        parent->refreshGroupTotalBalance();
}

QVTGroupAccount *QVTGroupAccount::insertNewGroupAccount(const QString &name, ManagedObjectContext *context, Error *error)
{
    auto *group = qvtInsertNewNamedAccount<QVTGroupAccount>(QStringLiteral("GroupAccount"), name, nullptr, true, context,
                                                            error);
    if (!group)
        return nullptr;
    group->setAccountType(kGroupAccountType);
    // A group has no currency of its own; groupCurrency derives one from the members. The new
    // group starts without a parent and is appended last.
    group->setCurrency(nullptr);
    group->markAsCreated();
    group->moveToGroupAccount(nullptr, kAppendIndex);
    return group;
}

QList<QVTGroupAccount *> QVTGroupAccount::orderedGroupAccountsLimitToActive(bool active, ManagedObjectContext *context)
{
    return qvtAccountsOrderedByName<QVTGroupAccount>(QStringLiteral("GroupAccount"), active, context);
}
