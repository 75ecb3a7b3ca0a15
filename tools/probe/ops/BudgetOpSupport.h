#pragma once
// What the budget operations share: finding budgets and accounts, reading
// their dates, and the answers that describe envelopes and cash moves.

#include "DocumentOpSupport.h"

#include <QJsonArray>
#include <QJsonObject>

class QVTAccount;
class QVTBudget;
class QVTBudgetCashFlowTransaction;
class QVTBudgetController;
class QVTBudgetItemController;

// By unique id, else by name; null with the error when neither.
QVTBudget *probeBudgetNamed(ProbeDocument &document, const QJsonObject &request, mirvo::Error *error);
// A category or source account by full name or unique id.
QVTAccount *probeBudgetAccountNamed(ProbeDocument &document, const QString &name);
// A date or a local date and time, required; the error names the key.
bool probeBudgetDate(const QJsonObject &request, const char *key, ProbeDocument &document, QDateTime *date,
                     mirvo::Error *error);
// {"date","remainingBalance","flows":[{"item","account","amount"}]}
QJsonObject probeDescribeCashFlowTransaction(const QVTBudgetCashFlowTransaction &move);
// Every move of the budget's current snapshot, oldest first.
QJsonArray probeDescribeBudgetTransactions(const QVTBudget &budget);
// The period controller of the request's "now" and "visiblePeriodIndex".
bool probeSetUpBudgetController(const QJsonObject &request, ProbeDocument &document, QVTBudget *budget,
                                QVTBudgetController &controller, mirvo::Error *error);
QJsonValue probeErrorJson(const mirvo::Error &error);
