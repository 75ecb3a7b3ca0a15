#include "QVTImportCachedAccounts.h"

#include "base/QVTFPredicateUtilities.h"
#include "predicate/PredicateValues.h"
#include "store/ManagedObjectContext.h"

QString QVTImportCachedAccounts::foldedName(const QString &name)
{
    return mirvo::predicates::foldText(name, kQVTFStringEqualsPredicateOptions);
}

template <typename T, typename NameOf, typename Fallback>
T *QVTImportCachedAccounts::lookUp(mirvo::ManagedObjectContext *context, const QString &entity, const QString &name,
                                   NameIndex<T> *index, NameOf nameOf, Fallback fallback)
{
    if (!context)
        return nullptr;
    if (!index->made) {
        mirvo::Error error;
        const QList<mirvo::ManagedObject *> all = context->executeFetchRequest(mirvo::FetchRequest(entity), &error);
        if (error)
            return fallback();
        // In the fetch's order, the later of two equal names wins, as the
        // store's look-up answers its last match.
        for (mirvo::ManagedObject *object : all) {
            if (auto *typed = dynamic_cast<T *>(object); typed && !nameOf(typed).isNull())
                index->byName.insert(foldedName(nameOf(typed)), typed);
        }
        index->made = true;
    }
    T *found = index->byName.value(foldedName(name));
    return found && !found->isDeleted() && !found->isInvalid() ? found : nullptr;
}

QVTCategory *QVTImportCachedAccounts::categoryForFullName(mirvo::ManagedObjectContext *context, const QString &fullName)
{
    return lookUp(
        context, QStringLiteral("Category"), fullName, &m_categories,
        [](const QVTCategory *category) { return category->fullName(); },
        [&] { return QVTCategory::categoryForFullName(fullName, context); });
}

QVTPrimaryAccount *QVTImportCachedAccounts::primaryAccountForName(mirvo::ManagedObjectContext *context, const QString &name)
{
    return lookUp(
        context, QStringLiteral("PrimaryAccount"), name, &m_primaryAccounts,
        [](const QVTPrimaryAccount *account) { return account->name(); },
        [&] { return QVTPrimaryAccount::primaryAccountForName(name, context); });
}
