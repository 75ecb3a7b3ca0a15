#pragma once

#include "primary/QVTFeaturePackage.h"
#include "primary/QVTFeaturePackages.h"

#include "base/QVTFCalendarInterval.h"
#include "notifications/ObserverList.h"
#include "notifications/ObserverToken.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace mirvo {
class ManagedObjectContext;
}

class QVTAccount;
class QVTBudget;
class QVTBudgetItem;
class QVTCurrency;

// The budgets of one accounts package: the name-ordered list the source
// list shows, creating and deleting budgets, and the clean-up of envelopes
// when an account or category goes. Each package (main, scratch pad,
// background) has its own and sees only its own context.
class QVTBudgetFeaturePackage : public QVTFeaturePackageOf<QVTBudgetFeaturePackage>
{
public:
    QVTBudgetFeaturePackage();

    // Every budget by name (plain comparison, no name first). Kept between
    // calls until a budget comes, goes or changes, or the package loads.
    QList<QVTBudget *> orderedBudgets() const;
    // Told whenever the list is dropped, so a bound view asks again.
    [[nodiscard]] mirvo::ObserverToken addOrderedBudgetsObserver(std::function<void()> handler) const;

    // Whether the name has characters besides white space and line breaks;
    // names need not be unique. `budget` is the budget named, or none for a new one.
    static bool validateName(const QString &name, const QVTBudget *budget, mirvo::Error *error);
    // A budget with a unique id, the currency's id and one snapshot of the
    // period from the start date; null with the error for an empty name.
    QVTBudget *insertNewBudgetWithName(const QString &name, const QVTCurrency *currency, QVTFCalendarIntervalType period,
                                       const QDateTime &startDate, mirvo::Error *error);
    // Its snapshots, envelopes, source-account rows and their cash go with it. Always succeeds.
    bool deleteBudget(QVTBudget *budget, mirvo::Error *error = nullptr);

    // Deletes the envelopes of every snapshot of every budget that track
    // the account itself (not its parent or children). Source-account rows
    // stay; they resolve to nothing once the account is gone.
    void deleteBudgetItemsMatchingAccount(const QVTAccount *account);
    // Whether an envelope of any snapshot of any budget tracks the account
    // or category itself.
    bool isAccountBudgeted(const QVTAccount *accountOrCategory) const;

    // Drops the list and tells the observers.
    void invaidateCachedData() const;

    void accountsPackageDidLoad(const mirvo::Notification &notification) override;
    void willDeleteCategory(QVTCategory *category) override;
    void willDeletePrimaryAccount(QVTPrimaryAccount *account) override;

private:
    mirvo::ManagedObjectContext *context() const;
    // The envelopes of the package's budgets that track the account itself.
    QList<QVTBudgetItem *> budgetItemsTracking(const QVTAccount *account) const;
    // Watches the package's current context; a new context drops the list.
    void observeContext() const;

    mutable std::optional<QList<QVTBudget *>> m_orderedBudgets;
    mutable const mirvo::ManagedObjectContext *m_observedContext = nullptr;
    mutable mirvo::ObserverToken m_contextChanges;
    struct EveryDrop
    {
        bool matches(const bool &) const { return true; }
    };
    std::shared_ptr<mirvo::detail::ObserverList<EveryDrop, bool>> m_listObservers;
};

// The category of the accounts package that hands out its budget feature.
namespace QVTAccountsPackageBudget {
// Null when the package has no budget feature registered.
QVTBudgetFeaturePackage *budgetFeaturePackage(const QVTAccountsPackage &package);
}

// Copying an envelope's settings between packages (a scratch-pad copy back
// into the document).
namespace QVTBudgetFeaturePackageContextCopying {
// Copies the payment amount, item period, frequency, due interval, savings
// schedule type, expense flag and balance accumulation, in that order, and
// names the destination's undo action "Budget Item Change". The opening
// balance, the account and the cash flows stay. The error place is never set.
bool copyBudgetItem(const QVTBudgetItem *source, QVTBudgetItem *destination, mirvo::Error *error = nullptr);
}
