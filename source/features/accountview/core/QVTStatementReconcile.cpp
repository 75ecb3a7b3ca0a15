/*
 * Turns a statement's amounts into display text. Each public function fetches one amount and hands
 * it to formatted(), which uses the formatter of the account's currency or falls back to the
 * decimal's own text.
 */
#include "QVTStatementReconcile.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTStatement.h"

#include <optional>

namespace {

QString formatted(const QVTStatement &statement, const std::optional<mirvo::Decimal> &amount)
{
    // A zero amount is a value and gets formatted; just an absent one gives the empty string.
    if (!amount)
        return QString();
    const QVTPrimaryAccount *account = statement.account();
    // A statement without an account takes the same plain-number path as an account without a
    // currency.
    const QVTCurrency *currency = account ? account->currency() : nullptr;
    return currency ? currency->currencyFormatter().stringFromNumber(*amount) : amount->toString();
}

} // namespace

QString QVTStatementReconcile::differenceDescription(const QVTStatement &statement)
{
    return formatted(statement, statement.difference());
}

QString QVTStatementReconcile::beginningBalanceDescription(const QVTStatement &statement)
{
    return formatted(statement, statement.beginningBalance());
}

QString QVTStatementReconcile::endingBalanceDescription(const QVTStatement &statement)
{
    return formatted(statement, statement.endingBalance());
}
