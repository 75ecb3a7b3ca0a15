#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QVTAccount;
class QVTCategory;

// The names one batch of imported items has resolved, so a statement with
// many items in a few categories looks each name up once and finds a
// category made for one item again for the next. Keys are the names exactly
// as the items wrote them. Belongs to one batch and one thread.
class QVTImportCachedAccounts
{
public:
    QVTAccount *accountForName(const QString &name) const { return m_accounts.value(name); }
    bool contains(const QString &name) const { return m_accounts.contains(name); }
    // Keeps the first account cached under a name.
    void cacheAccount(const QString &name, QVTAccount *account)
    {
        if (account && !m_accounts.contains(name))
            m_accounts.insert(name, account);
    }

    // The categories the batch had to make, in the order made.
    const QList<QVTCategory *> &madeCategories() const { return m_madeCategories; }
    void noteMadeCategory(QVTCategory *category) { m_madeCategories.append(category); }

    void clear()
    {
        m_accounts.clear();
        m_madeCategories.clear();
    }

private:
    QHash<QString, QVTAccount *> m_accounts;
    QList<QVTCategory *> m_madeCategories;
};
