#pragma once
// The registers a QIF export writes, read from the saved store as rows of
// the columns the writer writes: one query for every line item, one for
// every transaction, no object made for either. Only what the objects
// would answer the same: a document with unsaved changes, or a line item
// with any security field (whose amounts the model derives from trades),
// is read as objects instead (read() answers nothing).

#include "decimal/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

class QVTAccount;
class QVTPrimaryAccount;

namespace mirvo {
class ManagedObjectContext;
}

class QVTQIFRegisterRows
{
public:
    struct Transaction
    {
        std::optional<qint64> date; // milliseconds since 1970 UTC
        QString title;
        QString note;
        std::optional<qint64> checkNumber;
        bool securityRequired = false;
        // Its line items in the transaction's order: legs[firstLeg, firstLeg + legCount).
        qsizetype firstLeg = 0;
        qsizetype legCount = 0;
    };
    struct LineItem
    {
        qsizetype transaction = -1; // in transactions(), -1 for none
        const QVTAccount *account = nullptr;
        mirvo::Decimal accountAmount;
        std::optional<bool> cleared;
        QString memo;
    };

    // The exported accounts' registers from startDate to endDate (either
    // may be invalid: open), in register order.
    static std::optional<QVTQIFRegisterRows> read(mirvo::ManagedObjectContext *context,
                                                  const QList<QVTPrimaryAccount *> &accounts,
                                                  const QDateTime &startDate, const QDateTime &endDate);

    const std::vector<Transaction> &transactions() const { return m_transactions; }
    const std::vector<LineItem> &lineItems() const { return m_lineItems; }
    // The line items of the transactions in their order, by index in lineItems().
    const std::vector<qsizetype> &legs() const { return m_legs; }
    // The register of the i-th account, by index in lineItems().
    const std::vector<qsizetype> &registerOf(qsizetype account) const { return m_registers[size_t(account)]; }
    qsizetype entryCount() const;

private:
    std::vector<Transaction> m_transactions;
    std::vector<LineItem> m_lineItems;
    std::vector<qsizetype> m_legs;
    std::vector<std::vector<qsizetype>> m_registers;
};
