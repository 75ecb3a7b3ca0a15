#pragma once

#include "base/QVTFCalendarInterval.h"
#include "core/Error.h"

#include <QList>
#include <QString>

class QVTBudget;
class QVTBudgetItem;

inline constexpr auto kQVTBudgetModelErrorsDomain = "kQVTBudgetModelErrorsDomain";
// The unique id of the budget, or of the envelope's account, the error is about.
inline constexpr auto kQVTBudgetModelErrorsBudgetKey = "kQVTBudgetModelErrorsBudgetKey";

enum QVTBudgetModelErrorCode {
    QVTBudgetModelErrorEmptyBudgetName = 1,
    QVTBudgetModelErrorInvalidFrequencyOrPeriod = 3,
    QVTBudgetModelErrorAccountInUse = 5,
};

mirvo::Error qvtMakeErrorEmptyBudgetName(const QString &name, const QVTBudget *budget);
// `validFrequencies` are the frequencies the envelope's item period allows.
mirvo::Error qvtMakeErrorInvalideBudgetItemFrequency(qint64 frequency, const QVTBudgetItem *budgetItem,
                                                     const QList<qint64> &validFrequencies);
mirvo::Error qvtMakeErrorInvalideBudgetItemPeriod(qint64 period, const QVTBudgetItem *budgetItem);
