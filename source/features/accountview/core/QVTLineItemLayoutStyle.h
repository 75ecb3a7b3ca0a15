#pragma once

class QVTLineItem;

// The register's three layout styles; the numbers are kept in saved state.
enum QVTLayoutStyle : int {
    QVTLayoutStylePlain = 0,
    QVTLayoutStyleForeignCurrency = 1,
    QVTLayoutStyleInvestment = 2,
};

namespace QVTLineItemLayout {

// Investment when the transaction's type requires a security and the line
// item can vary its security amount; else foreign currency when the
// transaction's currency is another currency object than the account's
// (objects, not codes, are compared); else plain.
int transactionEditorLayoutStyle(const QVTLineItem &lineItem);

} // namespace QVTLineItemLayout
