#include "QVTImportCachedAccounts.h"

#include "base/QVTFPredicateUtilities.h"
#include "predicate/PredicateValues.h"
#include "store/ManagedObjectContext.h"

QString QVTImportCachedAccounts::foldedName(const QString &fullName)
{
    return mirvo::predicates::foldText(fullName, kQVTFStringEqualsPredicateOptions);
}

QVTCategory *QVTImportCachedAccounts::categoryForFullName(mirvo::ManagedObjectContext *context, const QString &fullName)
{
    if (!context)
        return nullptr;
    if (!m_categoriesIndexed) {
        mirvo::Error error;
        const QList<mirvo::ManagedObject *> all =
            context->executeFetchRequest(mirvo::FetchRequest(QStringLiteral("Category")), &error);
        if (error)
            return QVTCategory::categoryForFullName(fullName, context);
        // In the fetch's order, the later of two equal names wins, as the
        // store's look-up answers its last match.
        for (mirvo::ManagedObject *object : all) {
            if (auto *category = dynamic_cast<QVTCategory *>(object); category && !category->fullName().isNull())
                m_categoriesByFullName.insert(foldedName(category->fullName()), category);
        }
        m_categoriesIndexed = true;
    }
    QVTCategory *found = m_categoriesByFullName.value(foldedName(fullName));
    return found && !found->isDeleted() && !found->isInvalid() ? found : nullptr;
}

QVTPrimaryAccount *QVTImportCachedAccounts::primaryAccountForName(mirvo::ManagedObjectContext *context, const QString &name)
{
    if (!context)
        return nullptr;
    if (!m_primaryAccountsIndexed) {
        mirvo::Error error;
        const QList<mirvo::ManagedObject *> all =
            context->executeFetchRequest(mirvo::FetchRequest(QStringLiteral("PrimaryAccount")), &error);
        if (error)
            return QVTPrimaryAccount::primaryAccountForName(name, context);
        // The later of two equal names wins, as the store's look-up answers its last match.
        for (mirvo::ManagedObject *object : all) {
            if (auto *account = dynamic_cast<QVTPrimaryAccount *>(object); account && !account->name().isNull())
                m_primaryAccountsByName.insert(foldedName(account->name()), account);
        }
        m_primaryAccountsIndexed = true;
    }
    QVTPrimaryAccount *found = m_primaryAccountsByName.value(foldedName(name));
    return found && !found->isDeleted() && !found->isInvalid() ? found : nullptr;
}
