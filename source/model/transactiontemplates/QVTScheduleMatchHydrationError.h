#pragma once

#include "core/Error.h"

#include <QString>

inline constexpr auto kQVTScheduleMatchHydrationErrorDomain = "ScheduleMatchHydrationFromDehydratedTransactionError";
enum QVTScheduleMatchHydrationErrorCode { QVTScheduleMatchHydrationAccountNotFound = 137 };

// Dropped transactions name an account the document lacks; the recovery
// suggestion names that account.
mirvo::Error qvtMakeErrorInvalidScheduleMatchFromTransactionHydrationForAccountName(const QString &accountName);
