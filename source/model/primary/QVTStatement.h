#pragma once

#include "primary/QVTModelObject.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QList>

#include <optional>

namespace mirvo {
class Calendar;
class ManagedObjectContext;
}

class QVTLineItem;
class QVTPrimaryAccount;

// A bank statement of a source account, for reconciliation: a period, a
// beginning and an ending balance, and the line items reconciled against it.
class QVTStatement : public QVTModelObject
{
public:
    QVTPrimaryAccount *account() const;
    QDateTime startDate() const { return dateValue(QStringLiteral("startDate")); }
    void setStartDate(const QDateTime &date) { setDateValue(QStringLiteral("startDate"), date); }
    QDateTime endDate() const { return dateValue(QStringLiteral("endDate")); }
    void setEndDate(const QDateTime &date) { setDateValue(QStringLiteral("endDate"), date); }
    std::optional<mirvo::Decimal> beginningBalance() const { return decimalValue(QStringLiteral("beginningBalance")); }
    void setBeginningBalance(const std::optional<mirvo::Decimal> &balance);
    std::optional<mirvo::Decimal> endingBalance() const { return decimalValue(QStringLiteral("endingBalance")); }
    void setEndingBalance(const std::optional<mirvo::Decimal> &balance);

    QList<QVTLineItem *> lineItems() const;
    QList<QVTLineItem *> orderedReconciledLineItems() const;
    mirvo::Decimal deposits() const;
    mirvo::Decimal withdrawals() const;
    // Ending less beginning balance; 0 when either is empty.
    mirvo::Decimal total() const;
    mirvo::Decimal totalInStatement() const;
    // What is still to explain; 0 when either balance is empty.
    mirvo::Decimal difference() const;
    bool balanced() const;
    // The short month name and year of the end date.
    QString displayTitle(const mirvo::Calendar &calendar) const;

    // Every line item loses its statement.
    void removeAllLineItems();

    // The error place is never set.
    static QVTStatement *insertNewStatementForAccount(QVTPrimaryAccount *account, const QDateTime &startDate,
                                                      const QDateTime &endDate, mirvo::ManagedObjectContext *context,
                                                      mirvo::Error *error = nullptr);
};
