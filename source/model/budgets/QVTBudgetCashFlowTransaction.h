#pragma once

#include "primary/QVTModelObject.h"

#include "decimal/Decimal.h"

#include <QList>

#include <optional>

namespace mirvo {
class ManagedObjectContext;
}

class QVTBudgetCashFlow;
class QVTBudgetItem;

// One move of cash between envelopes, dated: one cash flow per envelope it
// touches. Money moved in and out balances to a remaining balance of zero.
class QVTBudgetCashFlowTransaction : public QVTModelObject
{
public:
    // Dated now, without cash flows.
    static QVTBudgetCashFlowTransaction *insertNewBudgetCashFlowTransactionInManagedObjectContext(mirvo::ManagedObjectContext *context);

    QDateTime date() const { return dateValue(QStringLiteral("date")); }
    void setDate(const QDateTime &date) { setDateValue(QStringLiteral("date"), date); }

    QList<QVTBudgetCashFlow *> budgetCashFlowItems() const;
    // By the unique id of the envelope's account (plain comparison).
    QList<QVTBudgetCashFlow *> orderedCashFlows() const;
    // The envelope's cash flow here; a new one of zero when none and `create`.
    QVTBudgetCashFlow *cashFlowForBudgetItem(QVTBudgetItem *budgetItem, bool create);
    // No amount counts as zero. Both find or make the envelope's cash flow.
    QVTBudgetCashFlow *addCashFlowAmount(const std::optional<mirvo::Decimal> &amount, QVTBudgetItem *budgetItem);
    QVTBudgetCashFlow *setCashFlowAmount(const std::optional<mirvo::Decimal> &amount, QVTBudgetItem *budgetItem);
    void removeCashFlowForBudgetItem(QVTBudgetItem *budgetItem);
    // The sum of the amounts.
    mirvo::Decimal remainingBalance() const;
    // Deletes the cash flows, then the transaction.
    void deleteObject();

    QVariant valueForKey(const QString &key) const override;
};
