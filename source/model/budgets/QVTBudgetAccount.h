#pragma once

#include "primary/QVTModelObject.h"

class QVTBudgetSnapshot;
class QVTPrimaryAccount;

// A source account whose transactions a budget snapshot counts.
class QVTBudgetAccount : public QVTModelObject
{
public:
    QVTBudgetSnapshot *budgetSnapshot() const;
    void setBudgetSnapshot(QVTBudgetSnapshot *snapshot);

    QString accountID() const { return stringValue(QStringLiteral("accountID")); }
    // The source account of `accountID`, looked up once per id; null when it is gone.
    QVTPrimaryAccount *account() const;
    void setAccount(const QVTPrimaryAccount *account);

    QVariant valueForKey(const QString &key) const override;

private:
    mutable QString m_cachedAccountID;
    mutable QVTPrimaryAccount *m_cachedAccount = nullptr;
};
