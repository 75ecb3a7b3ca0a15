#pragma once

#include "primary/QVTModelObject.h"

#include "core/Error.h"
#include "store/FetchRequest.h"

#include <QList>

#include <memory>

class QVTCurrency;
class QVTLineItem;
class QVTAccountLineItemOrder;
class QVTTransactionType;

namespace mirvo {
class ManagedObjectContext;
}

inline constexpr auto kNameProperyKey = "name";
inline constexpr auto kFullNameProperyKey = "fullName";
inline constexpr auto kParentAccountProperyKey = "parentAccount";
// Joins the names of a path in the account tree ("Food:Dining").
inline constexpr auto kQVTAccountFullNameSeperator = ":";

// What source accounts and categories share: a name in a tree, the hidden
// flag and the line items booked to the account. Never inserted itself.
//
// Roles: 1 for a source account that holds line items, -1 for smart and
// group accounts, 2 for a category.
class QVTAccount : public QVTModelObject
{
public:
    // Stores the name as given (validation is validateName's), then
    // rewrites the full names of the subtree and marks the account modified.
    void setName(const QString &name);
    QString note() const { return stringValue(QStringLiteral("note")); }
    void setNote(const QString &note) { setStringValue(QStringLiteral("note"), note); }
    virtual void setHidden(bool hidden);

    // Stores the parent, then rewrites the full names and marks the account modified.
    void setParentAccount(QVTAccount *parent);
    // Unordered.
    QList<QVTAccount *> childAccounts() const;

    // Position among siblings; nil reads as 0. Setting it does not mark the account modified.
    quint64 index() const { return quint64(integerValue(QStringLiteral("index")).value_or(0)); }
    void setIndex(quint64 index) { setIntegerValue(QStringLiteral("index"), qint64(index)); }

    // The base logs a soft check and answers 0.
    virtual qint32 accountRole() const;
    // Line items may be booked to source accounts and categories only.
    bool canBeUsedByLineItems() const
    {
        const qint32 role = accountRole();
        return role == 1 || role == 2;
    }
    virtual QVTCurrency *currency() const { return nullptr; }
    virtual bool supportsSecurityLineItems() const { return false; }
    virtual QList<QVTTransactionType *> validTransactionTypes() const { return {}; }
    virtual bool debit() const { return false; }

    // The base rule: trimmed, not empty, no ":", unlike every sibling's
    // name (case ignored). On success the trimmed name replaces *name.
    virtual bool validateName(QString *name, mirvo::Error *error) const;
    // A name that passes the receiver's own validateName: the base name
    // when it does, else "<base> 1", "<base> 2"... with ":" made "-" and
    // bullets removed; the base without a number is never tried again.
    QString validNameForBaseName(const QString &baseName) const;
    // Walks up from the proposed parent (nil: the top level) for cycles,
    // then checks the account's name against its new siblings.
    bool validateParentAccount(QVTAccount *parent, mirvo::Error *error) const;
    void refreshFullName();

    // "•Name" for source, group and smart accounts, the full name otherwise.
    virtual QString fullyQualifiedDisplayName() const { return fullName(); }

    // Computed keys for predicates and key paths ("account.accountRole").
    QVariant valueForKey(const QString &key) const override;
    // Key-value validation of "name" and "parentAccount", also run by saves.
    bool validateValue(const QString &key, QVariant &value, mirvo::Error *error) override;
    // Of the stored attributes only "name" (the parent is a relationship).
    bool validatesValue(const mirvo::PropertyDescription *attribute) const override;

    // The class name rule. `account` is the one being named (null for a
    // new one). global: unique among every account and category; else
    // among the accounts of the parent, and unlike every source account.
    static bool validateName(QString *name, const QVTAccount *account, const QVTAccount *parent, bool global,
                             mirvo::ManagedObjectContext *context, mirvo::Error *error);
    static QString normalizeAccountName(const QString &name);
    // Every account and category with the parent (null: the top level), unsorted.
    static QList<QVTAccount *> accountsWithParent(const QVTAccount *parent, bool active,
                                                  mirvo::ManagedObjectContext *context);

protected:
    // Only refreshFullName writes it.
    void setFullName(const QString &fullName);

public:
    QString name() const { return stringValue(QStringLiteral("name")); }
    QString fullName() const { return stringValue(QStringLiteral("fullName")); }
    bool isHidden() const { return boolValue(QStringLiteral("hidden")).value_or(false); }
    QVTAccount *parentAccount() const { return dynamic_cast<QVTAccount *>(toOne(QStringLiteral("parentAccount"))); }
    // Categories answer true; the kind words of the model errors depend on it.
    virtual bool isCategory() const { return false; }

    // Line items and balances
    //
    // The register order: transaction date, then intraDaySortIndex, then the
    // line item's creation time (nil before any value). It is kept as the
    // line items change through their own setters rather than sorted at
    // every read.
    static const QList<mirvo::SortDescriptor> &orderedLineItemSortDescriptors();
    virtual QList<QVTLineItem *> orderedLineItems();
    // The kept order holds its line items as faults until they are read;
    // before a walk that reads most of them from `first` on, this loads them
    // in one query instead of a batch at a time.
    void loadOrderedLineItemsFrom(const QList<QVTLineItem *> &lineItems, qsizetype first);
    // Start inclusive, end exclusive; an invalid date is no bound.
    QList<QVTLineItem *> orderedLineItemsBetweenStartDate(const QDateTime &startDate, const QDateTime &endDate);
    // Categories keep no running balances; source accounts override it. An
    // invalid date asks for a recalculation from the first line item.
    virtual void setNeedsBalanceRecalcForDate(const QDateTime &date);
    // Around a change of the date of a transaction with a line item here;
    // each registers the other as its undo action.
    void transactionDateWillChange();
    void transactionDateDidChange();
    // What the line items tell their account, so the kept order follows.
    void lineItemDidJoin(QVTLineItem *lineItem);
    void lineItemDidLeave(QVTLineItem *lineItem);
    // Before and after a change of a line item's date, intra-day index or
    // creation time; the second alone also works, at the cost of a scan.
    void lineItemOrderKeyWillChange(QVTLineItem *lineItem);
    void lineItemOrderKeyDidChange(QVTLineItem *lineItem);
    // Drops the kept order; the next read builds it again from the store.
    void invalidateLineItemOrder();
    // Whether the register order is kept already (orderedLineItems costs no fetch).
    bool keepsLineItemOrder() const;

private:
    QVTAccountLineItemOrder &lineItemOrder();
    std::shared_ptr<QVTAccountLineItemOrder> m_lineItemOrder;
};
