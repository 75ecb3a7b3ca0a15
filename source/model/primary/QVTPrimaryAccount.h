#pragma once

#include "primary/QVTAccount.h"

#include "decimal/Decimal.h"

#include <optional>

class QVTPrimaryAccountBalanceState;

// A source account: the place money is kept, in one currency.
class QVTPrimaryAccount : public QVTAccount
{
public:
    qint32 accountType() const { return qint32(integerValue(QStringLiteral("type")).value_or(0)); }

    // Line items and balances
    //
    // The frozen order while line items are edited, else the kept order.
    QList<QVTLineItem *> orderedLineItems() override;
    void beginEditingLineItems();
    void endEditingLineItems();
    bool isEditingLineItems() const;
    // Recalculates the running balances from the date (an invalid date: from
    // the first line item), or only remembers the earliest request while
    // line items are being edited.
    void setNeedsBalanceRecalcForDate(const QDateTime &date) override;
    // The running balance of the last line item dated before the date; with
    // an invalid date, of the last line item; 0 without one.
    mirvo::Decimal balanceByDate(const QDateTime &date);
    // Same-day reorder: renumbers the day's line items and moves their
    // transactions to the start of the day.
    void moveLineItem(QVTLineItem *lineItem, QVTLineItem *target, bool before);
    // The suggested next check number, or nullopt without one.
    std::optional<qint64> bestTransactionNumber();
    qint64 nextTransactionNumber();
    // A new transaction in this account; answers its line item booked here.
    QVTLineItem *insertNewTransaction(const QDateTime &date);
    mirvo::Decimal totalBalance() const { return decimalValue(QStringLiteral("totalBalance")).value_or(mirvo::Decimal(0)); }

private:
    QVTPrimaryAccountBalanceState &balanceState();
    std::shared_ptr<QVTPrimaryAccountBalanceState> m_balanceState;
};
