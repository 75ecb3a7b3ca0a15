#pragma once

#include "primary/QVTCategory.h"
#include "primary/QVTPrimaryAccount.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <algorithm>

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

    // The category of a full name as the store's name look-up compares
    // them (folded case), from an index of the context's categories made at
    // the batch's first look-up and kept with the categories it makes: the
    // store's look-up compares every category's folded name each time.
    QVTCategory *categoryForFullName(mirvo::ManagedObjectContext *context, const QString &fullName);
    // The source account of a name, compared the same way, from an index
    // of the context's source accounts made at the batch's first look-up,
    // kept with the accounts a batch makes for transfers.
    QVTPrimaryAccount *primaryAccountForName(mirvo::ManagedObjectContext *context, const QString &name);
    void noteMadeAccount(QVTPrimaryAccount *account)
    {
        if (m_primaryAccounts.made && account)
            m_primaryAccounts.byName.insert(foldedName(account->name()), account);
    }

    // The categories the batch had to make, in the order made.
    const QList<QVTCategory *> &madeCategories() const { return m_madeCategories; }
    void noteMadeCategory(QVTCategory *category)
    {
        m_madeCategories.append(category);
        if (m_categories.made && category)
            m_categories.byName.insert(foldedName(category->fullName()), category);
    }
    // Forgets the categories made from position `count` on, and every name
    // resolved to one of them; answers them in the order made.
    QList<QVTCategory *> takeMadeCategoriesFrom(qsizetype count)
    {
        if (count >= m_madeCategories.size())
            return {};
        const QList<QVTCategory *> taken = m_madeCategories.mid(count);
        m_madeCategories.resize(count);
        if (m_categories.made)
            m_categories.byName.removeIf([&taken](const auto &entry) { return taken.contains(entry.value()); });
        m_accounts.removeIf([&taken](const auto &entry) {
            return std::any_of(taken.begin(), taken.end(),
                               [&entry](const QVTCategory *category) { return entry.value() == category; });
        });
        return taken;
    }

    // Whether a category the batch has to make is an income category: as
    // the file's category list says, else when most amounts booked to it
    // (or to the categories below it) in the batch are deposits. Names are
    // compared folded; the kinds outlive clear(), being the file's.
    void noteCategoryList(const QList<QVariantMap> &entries);
    void noteBookings(const QList<QVariantMap> &items);
    bool makesIncomeCategory(const QString &fullName) const;
    // Only a category the file's list marks tax related is made taxable.
    bool makesTaxableCategory(const QString &fullName) const;

    void clear()
    {
        m_accounts.clear();
        m_madeCategories.clear();
        m_categories = {};
        m_primaryAccounts = {};
    }

    // A name folded as the store's name look-up compares names.
    static QString foldedName(const QString &name);

private:
    // The context's objects of one entity by folded name, made at the
    // batch's first look-up.
    template <typename T>
    struct NameIndex
    {
        QHash<QString, T *> byName;
        bool made = false;
    };
    template <typename T, typename NameOf, typename Fallback>
    static T *lookUp(mirvo::ManagedObjectContext *context, const QString &entity, const QString &name,
                     NameIndex<T> *index, NameOf nameOf, Fallback fallback);

    NameIndex<QVTCategory> m_categories;
    NameIndex<QVTPrimaryAccount> m_primaryAccounts;
    QHash<QString, QVTAccount *> m_accounts;
    QList<QVTCategory *> m_madeCategories;
    struct Bookings
    {
        int deposits = 0;
        int payments = 0;
    };
    QHash<QString, Bookings> m_bookings;
    QHash<QString, bool> m_listedIncome;
    QSet<QString> m_listedTaxable;
};
