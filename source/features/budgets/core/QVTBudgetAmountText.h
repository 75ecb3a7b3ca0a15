#pragma once

#include "decimal/Decimal.h"

#include <QString>

#include <optional>

class QVTCurrency;

// An amount as a person types it into a budget sheet: in the currency's own
// style (an expression too), or as written by hand, with the symbol and
// grouped thousands. Empty text is no amount (nullopt) and true; text that
// is no amount is false and leaves `amount` alone.
bool qvtBudgetAmountFromText(const QString &text, const QVTCurrency *currency, std::optional<mirvo::Decimal> *amount);
// The one sentence every budget sheet gives for text that is no amount.
QString qvtBudgetNotAnAmountText(const QString &text);
