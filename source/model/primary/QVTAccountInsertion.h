#pragma once
// What the factories and the name-ordered lists of the account classes share.

#include "primary/QVTAccount.h"

#include "store/ManagedObjectContext.h"

// A new object of `entity` with the name once it passes
// QVTAccount::validateName (as a new account under `parent`, `global` or
// not); null when it does not or there is no context. The caller sets the
// rest and marks the object created.
template <typename T>
T *qvtInsertNewNamedAccount(const QString &entity, const QString &name, const QVTAccount *parent, bool global,
                            mirvo::ManagedObjectContext *context, mirvo::Error *error)
{
    if (!context)
        return nullptr;
    QString normalized = name;
    if (!QVTAccount::validateName(&normalized, nullptr, parent, global, context, error))
        return nullptr;
    T *account = context->insertNewObject<T>(entity);
    if (account)
        account->setName(normalized);
    return account;
}

// Every object of `entity` by name; with `active`, the hidden ones left out.
template <typename T>
QList<T *> qvtAccountsOrderedByName(const QString &entity, bool active, mirvo::ManagedObjectContext *context)
{
    QList<T *> accounts;
    if (!context)
        return accounts;
    const mirvo::FetchRequest request(
        entity, active ? mirvo::Predicate::parse(QStringLiteral("((hidden = NO) || (hidden = nil))")) : mirvo::Predicate(),
        {{QStringLiteral("name"), true}});
    mirvo::Error error;
    for (mirvo::ManagedObject *object : context->executeFetchRequest(request, &error))
        if (auto *account = dynamic_cast<T *>(object))
            accounts.append(account);
    return accounts;
}
