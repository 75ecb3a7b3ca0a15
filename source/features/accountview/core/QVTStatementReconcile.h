#pragma once

#include <QString>

class QVTStatement;

// The reconcile view's reading of a statement.
namespace QVTStatementReconcile {

// The statement's difference in its account currency's format; the plain
// number when the account has no currency.
QString differenceDescription(const QVTStatement &statement);
// A balance of the statement in the same format; empty for a missing one.
QString beginningBalanceDescription(const QVTStatement &statement);
QString endingBalanceDescription(const QVTStatement &statement);

} // namespace QVTStatementReconcile
