#pragma once

#include "primary/QVTModelObject.h"

#include "store/FetchRequest.h"

#include <QList>

#include <memory>

class QVTLineItem;
class QVTAccountLineItemOrder;

// What source accounts and categories share: a name in a tree, the hidden
// flag and the line items booked to the account. Never inserted itself.
class QVTAccount : public QVTModelObject
{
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
    void lineItemOrderKeyDidChange(QVTLineItem *lineItem);
    // Drops the kept order; the next read builds it again from the store.
    void invalidateLineItemOrder();

private:
    QVTAccountLineItemOrder &lineItemOrder();
    std::shared_ptr<QVTAccountLineItemOrder> m_lineItemOrder;
};
