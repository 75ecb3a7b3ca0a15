/*
 * Wraps a refusal's code and text in the shared inter-application error domain.
 */
#include "QVTInterAppErrors.h"

mirvo::Error qvtInterAppError(QVTInterAppErrorCode code, const QString &description)
{
    return mirvo::Error(QString::fromLatin1(QVTInterAppErrorDomain), code, description);
}
