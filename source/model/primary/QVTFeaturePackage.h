#pragma once

#include "core/Error.h"
#include "notifications/NotificationCenter.h"

#include <QString>

#include <memory>

class QVTAccountsPackage;
class QVTCategory;
class QVTCurrency;
class QVTGroupAccount;
class QVTPrimaryAccount;
class QVTSecurity;
class QVTSmartAccount;
class QVTTransaction;

namespace mirvo {
class ManagedObject;
}

// An optional feature's per-document state and its reactions to the
// package's events. The package owns its features; a feature only points
// back at the package it is registered on.
class QVTFeaturePackage
{
public:
    explicit QVTFeaturePackage(const QString &featureIdentifier);
    virtual ~QVTFeaturePackage();
    QVTFeaturePackage(const QVTFeaturePackage &) = delete;
    QVTFeaturePackage &operator=(const QVTFeaturePackage &) = delete;

    // A new feature of the same class for a child package, registered on it.
    std::shared_ptr<QVTFeaturePackage> makeFeatureForPackage(QVTAccountsPackage *package) const;

    // Sent before the package deletes the object.
    virtual void willDeleteCategory(QVTCategory *) { }
    virtual void willDeletePrimaryAccount(QVTPrimaryAccount *) { }
    virtual void willDeleteGroupAccount(QVTGroupAccount *) { }
    virtual void willDeleteSmartAccount(QVTSmartAccount *) { }
    virtual void willDeleteTransaction(QVTTransaction *) { }
    virtual void willDeleteCurrency(QVTCurrency *) { }
    virtual void willDeleteSecurity(QVTSecurity *) { }
    // After the store was added and before QVTAccountsPackageDidLoad is posted.
    virtual void accountsPackageDidLoad(const mirvo::Notification &) { }
    // Declared for features; the package never sends it.
    virtual void accountsPackageDidChange(const mirvo::Notification &) { }
    // After the delegate heard of a save and before QVTAccountsPackageDidSave is posted.
    virtual void accountsPackageDidSave(const mirvo::Notification &) { }

    // Policy hooks of scheduled transactions (template and account as stored objects).
    virtual bool transactionTemplateWillInstantiateInAccount(mirvo::ManagedObject *, mirvo::ManagedObject *)
    {
        return true;
    }
    virtual void transactionTemplateDidInstantiate(mirvo::ManagedObject *, mirvo::ManagedObject *) { }
    virtual bool canEditTransactionTemplate(mirvo::ManagedObject *, mirvo::Error *) { return true; }
    // Around a pass that posts due schedules, many postings in a row: what
    // a feature reads at each posting and no posting changes may be kept
    // until the pass ends.
    virtual void schedulePassWillBegin() { }
    virtual void schedulePassDidEnd() { }

    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage; }
    const QString &featureIdentifier() const { return m_featureIdentifier; }

    // Set by the package's registry only.
    void setAccountsPackage(QVTAccountsPackage *package) { m_accountsPackage = package; }

protected:
    // A plain-initialised instance of the concrete class.
    virtual std::shared_ptr<QVTFeaturePackage> makeInstance() const = 0;

private:
    QVTAccountsPackage *m_accountsPackage = nullptr;
    const QString m_featureIdentifier;
};

// The plain initialiser and makeInstance of a concrete feature class.
template <typename Derived>
class QVTFeaturePackageOf : public QVTFeaturePackage
{
public:
    using QVTFeaturePackage::QVTFeaturePackage;

protected:
    std::shared_ptr<QVTFeaturePackage> makeInstance() const override { return std::make_shared<Derived>(); }
};
