#pragma once

#include "primary/QVTPrimaryAccount.h"

#include "notifications/NotificationCenter.h"
#include "notifications/ObserverToken.h"
#include "predicate/Predicate.h"

#include <QDateTime>

#include <functional>

class QVTLineItem;

// A saved search over line items (type 5): a stored predicate, which may
// use the date variables $MONTH_TO_DATE, $LAST_MONTH, $LAST_4_WEEKS,
// $LAST_2_WEEKS and $LAST_1_WEEK, over the line items of source accounts.
// The matches are cached until a line item or a source account changes,
// the predicate changes, or the hidden-accounts setting changes.
class QVTSmartAccount : public QVTPrimaryAccount
{
public:
    ~QVTSmartAccount() override;

    // Unarchived from predicateData; null when there is none or it cannot be read.
    mirvo::Predicate lineItemPredicate() const;
    // A null predicate is an assertion failure and changes nothing.
    void setLineItemPredicate(const mirvo::Predicate &predicate);
    bool validateLineItemPredicate(const mirvo::Predicate &, mirvo::Error *) const { return true; }

    // The matching line items in register order; empty without a context.
    QList<QVTLineItem *> orderedLineItems() override;
    // The same line items in no particular order, fetched afresh and not
    // cached: for sums, which need no register order. The fetch asks
    // shouldCancel as it reads; a stopped or failed one gives nothing and
    // says why in error.
    QList<QVTLineItem *> unorderedLineItems(std::function<bool()> shouldCancel = {}, mirvo::Error *error = nullptr);
    void invalidateOrderedLineItmes();
    bool hasCachedLineItems() const { return m_filteredLineItems.has_value(); }

    void awakeFromInsert() override;
    void awakeFromFetch() override;
    void didTurnIntoFault() override;
    void managedObjectContextDidChange(const mirvo::Notification &notification);

    // Now moved back in the user's calendar, keeping the time of day.
    static QDateTime dateForSmartAccountDateVariable(const QString &variable, const QDateTime &now);
    static QDateTime dateForSmartAccountDateVariable(const QString &variable)
    {
        return dateForSmartAccountDateVariable(variable, QDateTime::currentDateTimeUtc());
    }
    static QVTSmartAccount *insertNewSmartAccount(const QString &name, const mirvo::Predicate &predicate,
                                                  mirvo::ManagedObjectContext *context, mirvo::Error *error);
    static QList<QVTSmartAccount *> orderedSmartAccountsLimitToActive(bool active, mirvo::ManagedObjectContext *context);

private:
    // The saved search with its date variables filled in, limited to the
    // source accounts that take part; null without a context.
    mirvo::Predicate gatheringPredicate();
    QList<QVTLineItem *> fetchLineItems(const mirvo::FetchRequest &request, mirvo::Error *error);
    void commonAwake();
    void stopObserving();

    mutable std::optional<QList<QVTLineItem *>> m_filteredLineItems;
    mirvo::ObserverToken m_contextObserver;
    mirvo::ObserverToken m_settingObserver;
};
