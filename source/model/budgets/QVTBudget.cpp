/*
 * Implements a budget on top of the model object's stored values and relationships. The currency
 * is resolved through the accounts package from a stored id and cached. Snapshots are collected
 * from the relationship, sorted by start date, and the last of them is the current one. The
 * key-based methods at the end expose these computed results by name and route checks of the name
 * to the feature package's rule.
 */
#include "budgets/QVTBudget.h"

#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTModelImages.h"

#include "store/ManagedObjectContext.h"

#include <algorithm>

using namespace mirvo;

namespace {

// A snapshot without a start date sorts first.
bool startsEarlier(const QVTBudgetSnapshot *a, const QVTBudgetSnapshot *b)
{
    // Two undated snapshots compare as equal in both directions, which keeps this a valid ordering
    // for the sort. Undated against dated gives true, dated against undated gives false.
    const QDateTime first = a->startDate(), second = b->startDate();
    if (!first.isValid() || !second.isValid())
        return !first.isValid() && second.isValid();
    return first < second;
}

QVariant objectVariant(const ManagedObject *object)
{
    return ObjectReference::toVariant(object);
}

} // namespace

QVTCurrency *QVTBudget::currency() const
{
    // Keyed by the id it was resolved from, so undo and merges that change
    // the id, and a currency deleted since, are never answered from the cache;
    // a miss is looked up again next time.
    const QString id = currencyID();
    if (!m_cachedCurrency || id != m_cachedCurrencyID || m_cachedCurrency->isDeleted() || m_cachedCurrency->isInvalid()) {
        QVTAccountsPackage *package = accountsPackage();
        // A budget outside a package, or one with an empty id, has no currency.
        m_cachedCurrency = package && !id.isEmpty() ? package->currencyForId(id) : nullptr;
        m_cachedCurrencyID = id;
    }
    return m_cachedCurrency;
}

QList<QVTBudgetSnapshot *> QVTBudget::budgetSnapshots() const
{
    QList<QVTBudgetSnapshot *> snapshots;
    for (ManagedObject *object : toMany(QStringLiteral("budgetSnapshots")))
        if (auto *snapshot = dynamic_cast<QVTBudgetSnapshot *>(object))
            snapshots.append(snapshot);
    return snapshots;
}

QList<QVTBudgetSnapshot *> QVTBudget::orderedBudgetSanpshots() const
{
    QList<QVTBudgetSnapshot *> snapshots = budgetSnapshots();
    // The stable sort keeps snapshots with equal dates in the order in which the relationship gave
    // them.
    std::stable_sort(snapshots.begin(), snapshots.end(), startsEarlier);
    return snapshots;
}

QVTBudgetSnapshot *QVTBudget::currentSnapShot() const
{
    // Today's date plays no part: with snapshots starting in January and in a coming June, the
    // June one is already current.
    const QList<QVTBudgetSnapshot *> snapshots = orderedBudgetSanpshots();
    return snapshots.isEmpty() ? nullptr : snapshots.last();
}

QVTBudgetSnapshot *QVTBudget::insertNewBudgetSnapshotWithPeriod(QVTFCalendarIntervalType period, const QDateTime &startDate,
                                                                Error *)
{
    // A budget that is in no context cannot create a snapshot and returns null.
    ManagedObjectContext *context = managedObjectContext();
    auto *snapshot = context ? context->insertNewObject<QVTBudgetSnapshot>(QStringLiteral("BudgetSnapshot")) : nullptr;
    if (!snapshot)
        return nullptr;
    snapshot->setBudget(this);
    snapshot->setBudgetPeriod(period);
    snapshot->setStartDate(startDate);
    return snapshot;
}

bool QVTBudget::validateName(const QString &name, Error *error) const
{
    return QVTBudgetFeaturePackage::validateName(name, this, error);
}

QVariant QVTBudget::valueForKey(const QString &key) const
{
    // These keys are computed, not stored. Their spelling, including "Sanpshots", must match what
    // callers ask for; other keys go to the base class.
    if (key == QLatin1String("currency"))
        return objectVariant(currency());
    if (key == QLatin1String("currentSnapShot"))
        return objectVariant(currentSnapShot());
    if (key == QLatin1String("orderedBudgetSanpshots")) {
        QVariantList snapshots;
        for (const QVTBudgetSnapshot *snapshot : orderedBudgetSanpshots())
            snapshots.append(objectVariant(snapshot));
        return snapshots;
    }
    return QVTModelObject::valueForKey(key);
}

bool QVTBudget::validateValue(const QString &key, QVariant &value, Error *error)
{
    if (key != QLatin1String("name"))
        return QVTModelObject::validateValue(key, value, error);
    // A save validates every changed object; a stored name passed when it was set.
    if (!isInserted() && value.toString() == name() && !changedKeys().contains(key))
        return true;
    // Reached for a new budget, for a value that differs from the stored name, and for a name with
    // an unsaved change.
    return validateName(value.toString(), error);
}

bool QVTBudget::validatesValue(const PropertyDescription *attribute) const
{
    // The name is the one key that validateValue checks itself; a null attribute gives false.
    return attribute && attribute->name() == QLatin1String("name");
}

QImage QVTBudget::imageForBudget()
{
    return QVTModelImages::image(QStringLiteral("budget"));
}
