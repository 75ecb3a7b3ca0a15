/*
 * Builds scripting errors by pairing a code and text with the scripting domain.
 */
#include "QVTScriptingErrors.h"

mirvo::Error qvtScriptingError(QVTScriptingErrorCode code, const QString &description)
{
    return mirvo::Error(QString::fromLatin1(QVTScriptingErrorDomain), code, description);
}
