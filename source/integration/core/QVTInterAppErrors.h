#pragma once

#include "core/Error.h"

// Why a request of another process was refused. Refusals change nothing.
inline constexpr auto QVTInterAppErrorDomain = "QVTInterAppErrorDomain";
enum QVTInterAppErrorCode {
    QVTInterAppNoDocument = 1,        // no open document whose store is loaded
    QVTInterAppNoAccount = 2,         // no active source account of that identifier
    QVTInterAppWrongValueType = 3,    // a value of a type the key does not take
    QVTInterAppStringTooLong = 4,     // a text over kQVTInterAppMaximumStringLength
    QVTInterAppUnreadableAmount = 5,  // an amount that is no finite number
    QVTInterAppUnreadableDate = 6,
    QVTInterAppInsertFailed = 7,
};

// Texts from other processes are refused beyond this many UTF-16 units.
inline constexpr qsizetype kQVTInterAppMaximumStringLength = 1000;

mirvo::Error qvtInterAppError(QVTInterAppErrorCode code, const QString &description);
