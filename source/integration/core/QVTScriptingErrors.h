#pragma once

#include "core/Error.h"

// Why a get or set command failed. Refusals of the model's own validation
// keep the model's domain and code.
inline constexpr auto QVTScriptingErrorDomain = "QVTScriptingErrorDomain";
enum QVTScriptingErrorCode {
    QVTScriptingNotServing = 1,       // scripting is switched off
    QVTScriptingNoSuchObject = 2,
    QVTScriptingNoSuchProperty = 3,
    QVTScriptingReadOnlyProperty = 4,
    QVTScriptingWrongValueType = 5,
    QVTScriptingStringTooLong = 6,
    QVTScriptingDocumentNotLoaded = 7,
    QVTScriptingUnreadableNumber = 8,
};

mirvo::Error qvtScriptingError(QVTScriptingErrorCode code, const QString &description);
