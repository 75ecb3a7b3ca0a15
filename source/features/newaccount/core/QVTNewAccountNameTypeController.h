#pragma once

#include "QVTNewAccountSetupInfo.h"

#include "securities/QVTCurrencyInfo.h"

#include "core/Error.h"

#include <QString>

// The first step of the new-account assistant without its window: the
// account inserted into the scratch package (replacing one made by an
// earlier pass through the step) and the step its type leads to.
namespace QVTNewAccountNameTypeController {

// False with the error when the account could not be inserted (the step
// stays); a currency or earlier account that fails is only reported.
bool next(QVTNewAccountSetupInfo &info, const QString &name, qint32 type, const QVTCurrencyInfo &currency,
          mirvo::Error *error, mirvo::Error *reported = nullptr);

// 2 and 12 ask for an interest rate, 10 for the loan's terms, every
// other type for its institution.
QString nextStepClassName(qint32 type);
// "What is the interest rate for this credit card?" for type 2, else "…for this account?".
QString interestRateExplanationText(qint32 type);

} // namespace QVTNewAccountNameTypeController
