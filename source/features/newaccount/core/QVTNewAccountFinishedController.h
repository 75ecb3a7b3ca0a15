#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QDateTime>

#include <optional>

class QVTAccountsPackage;
class QVTLineItem;
class QVTPrimaryAccount;

// What the last steps of the new-account assistant do to the account built
// in the scratch package: the opening balance, the commit, and the
// portfolio report an investment account gets in the document.
namespace QVTNewAccountFinishedController {

// A "Balance Adjust" transaction that brings the account to the balance:
// nothing without a balance or when the account already shows it (an
// account without a total counts as 0). Dated at the start of the date's
// day, else of the day before its first transaction, else of today, and
// first of that day. Answers the account's line item.
QVTLineItem *createLineItemForBalance(const std::optional<mirvo::Decimal> &balance, const QDateTime &date,
                                      QVTPrimaryAccount *account);

// Saves the scratch package; an account with more than one line item
// notes now as its last import. False with the error when the save failed.
bool commitAccount(QVTPrimaryAccount *account, mirvo::Error *error);

// The report "Portfolio" (type 12, last 12 months) for investment accounts
// (types 4 and 13) unless the document has a portfolio report, as a new
// document gets it; no Undo step. Answers whether one was added.
bool addPortfolioReportIfNeeded(QVTAccountsPackage &document, qint32 accountType);

// The day before the account's first line item in register order, or today.
QDateTime dayBeforeFirstLineItem(QVTPrimaryAccount *account);

} // namespace QVTNewAccountFinishedController
