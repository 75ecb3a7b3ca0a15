#include "budgets/QVTBudgetFeaturePackage.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetModelErrors.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include "base/QVTFLogging.h"
#include "base/StringUtils.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <algorithm>

using namespace mirvo;

namespace {

// Whether a change of the context can change the name-ordered list: only
// budgets coming, going or changing can. A change that names no objects
// is taken to touch everything.
bool touchesBudgets(const Notification &change)
{
    bool named = false;
    for (const char *key : {kInsertedObjectsKey, kUpdatedObjectsKey, kDeletedObjectsKey, kRefreshedObjectsKey,
                            kInvalidatedObjectsKey}) {
        const auto found = change.userInfo.constFind(QString::fromLatin1(key));
        if (found == change.userInfo.constEnd())
            continue;
        named = true;
        for (const ManagedObject *object : found->value<ManagedObjectList>())
            if (dynamic_cast<const QVTBudget *>(object))
                return true;
    }
    return !named;
}

QList<QVTBudget *> fetchBudgetsByName(ManagedObjectContext *context)
{
    Error error;
    const QList<ManagedObject *> objects = context->executeFetchRequest(FetchRequest(QStringLiteral("Budget")), &error);
    if (error)
        qCWarning(qvtfLogCategory) << "budget fetch error" << error.localizedDescription();
    QList<QVTBudget *> budgets;
    for (ManagedObject *object : objects)
        if (auto *budget = dynamic_cast<QVTBudget *>(object))
            budgets.append(budget);
    std::stable_sort(budgets.begin(), budgets.end(),
                     [](const QVTBudget *a, const QVTBudget *b) { return QString::compare(a->name(), b->name()) < 0; });
    return budgets;
}

} // namespace

QVTBudgetFeaturePackage::QVTBudgetFeaturePackage()
    : QVTFeaturePackageOf(QString::fromLatin1(QVTBudgetFeatureIdentifer))
    , m_listObservers(std::make_shared<detail::ObserverList<EveryDrop, bool>>())
{
}

ManagedObjectContext *QVTBudgetFeaturePackage::context() const
{
    return accountsPackage() ? accountsPackage()->managedObjectContext() : nullptr;
}

void QVTBudgetFeaturePackage::observeContext() const
{
    ManagedObjectContext *objects = context();
    if (!objects || objects == m_observedContext)
        return;
    m_orderedBudgets.reset();
    m_observedContext = objects;
    m_contextChanges = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ManagedObjectContextObjectsDidChangeNotification), objects, [this](const Notification &change) {
            // Balances and edits elsewhere change the context all the time;
            // the list is read again only when budgets change.
            if (touchesBudgets(change))
                invaidateCachedData();
        });
}

QList<QVTBudget *> QVTBudgetFeaturePackage::orderedBudgets() const
{
    ManagedObjectContext *objects = context();
    if (!objects)
        return {};
    observeContext();
    // Changes not yet announced are announced now, so they drop the list first.
    objects->processPendingChanges();
    if (!m_orderedBudgets)
        m_orderedBudgets = fetchBudgetsByName(objects);
    return *m_orderedBudgets;
}

ObserverToken QVTBudgetFeaturePackage::addOrderedBudgetsObserver(std::function<void()> handler) const
{
    observeContext();
    return m_listObservers->addWithToken(EveryDrop(), nullptr, [handler = std::move(handler)](const bool &) { handler(); });
}

void QVTBudgetFeaturePackage::invaidateCachedData() const
{
    m_orderedBudgets.reset();
    m_listObservers->post(true);
}

bool QVTBudgetFeaturePackage::validateName(const QString &name, const QVTBudget *budget, Error *error)
{
    if (!name.trimmed().isEmpty())
        return true;
    setError(error, qvtMakeErrorEmptyBudgetName(name, budget));
    return false;
}

QVTBudget *QVTBudgetFeaturePackage::insertNewBudgetWithName(const QString &name, const QVTCurrency *currency,
                                                            QVTFCalendarIntervalType period, const QDateTime &startDate,
                                                            Error *error)
{
    if (!validateName(name, nullptr, error))
        return nullptr;
    ManagedObjectContext *objects = context();
    auto *budget = objects ? objects->insertNewObject<QVTBudget>(QStringLiteral("Budget")) : nullptr;
    if (!budget)
        return nullptr;
    budget->setName(name);
    budget->setCurrencyID(currency ? currency->uniqueID() : QString());
    budget->setUniqueID(qvtfGenerateUniqueId());
    budget->insertNewBudgetSnapshotWithPeriod(period, startDate);
    return budget;
}

bool QVTBudgetFeaturePackage::deleteBudget(QVTBudget *budget, Error *)
{
    if (budget && budget->managedObjectContext())
        budget->managedObjectContext()->deleteObject(budget);
    return true;
}

QList<QVTBudgetItem *> QVTBudgetFeaturePackage::budgetItemsTracking(const QVTAccount *account) const
{
    ManagedObjectContext *objects = context();
    if (!account || !objects || account->uniqueID().isEmpty())
        return {};
    // By the stored id (an indexed search), then by the account it resolves to.
    Error error;
    const FetchRequest request(QStringLiteral("BudgetItem"),
                               Predicate::parse(QStringLiteral("accountID == %@"), {account->uniqueID()}));
    const QList<ManagedObject *> found = objects->executeFetchRequest(request, &error);
    if (error)
        qCWarning(qvtfLogCategory) << "budget item fetch error" << error.localizedDescription();
    QList<QVTBudgetItem *> items;
    for (ManagedObject *object : found) {
        auto *item = dynamic_cast<QVTBudgetItem *>(object);
        const QVTBudgetSnapshot *snapshot = item ? item->budgetSnapshot() : nullptr;
        if (snapshot && snapshot->budget() && item->account() == account)
            items.append(item);
    }
    return items;
}

void QVTBudgetFeaturePackage::deleteBudgetItemsMatchingAccount(const QVTAccount *account)
{
    for (QVTBudgetItem *item : budgetItemsTracking(account))
        item->managedObjectContext()->deleteObject(item);
}

bool QVTBudgetFeaturePackage::isAccountBudgeted(const QVTAccount *accountOrCategory) const
{
    return !budgetItemsTracking(accountOrCategory).isEmpty();
}

// A package that read its store again may have a new context at the old address.
void QVTBudgetFeaturePackage::accountsPackageDidLoad(const Notification &)
{
    m_observedContext = nullptr;
    m_contextChanges = ObserverToken();
    invaidateCachedData();
}

void QVTBudgetFeaturePackage::willDeleteCategory(QVTCategory *category)
{
    deleteBudgetItemsMatchingAccount(category);
}

void QVTBudgetFeaturePackage::willDeletePrimaryAccount(QVTPrimaryAccount *account)
{
    deleteBudgetItemsMatchingAccount(account);
}

QVTBudgetFeaturePackage *QVTAccountsPackageBudget::budgetFeaturePackage(const QVTAccountsPackage &package)
{
    return dynamic_cast<QVTBudgetFeaturePackage *>(package.budgetFeaturePackage());
}

bool QVTBudgetFeaturePackageContextCopying::copyBudgetItem(const QVTBudgetItem *source, QVTBudgetItem *destination, Error *)
{
    if (!source || !destination)
        return false;
    destination->setPaymentAmount(source->paymentAmount());
    destination->setItemPeriod(source->itemPeriod());
    destination->setItemFrequency(source->itemFrequency());
    destination->setPaymentIntervalDue(source->storedPaymentIntervalDue());
    destination->setSavingsScheduleType(source->savingsScheduleType());
    destination->setExpense(source->isExpense());
    destination->setAccumulatesBalance(source->accumulatesBalance());
    if (ManagedObjectContext *context = destination->managedObjectContext())
        if (UndoManager *undo = context->undoManager())
            undo->setActionName(qvtLocalizedString(QStringLiteral("Budget Item Change")));
    return true;
}
