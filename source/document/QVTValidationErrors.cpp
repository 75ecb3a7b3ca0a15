/*
 * Gives an error the text a person is shown: a store error that bundles several validation errors
 * is reworded, and anything else goes back as it came.
 */
#include "QVTValidationErrors.h"

#include "base/QVTFLogging.h"
#include "store/StoreError.h"

#include <QVariantList>

#include <algorithm>

using namespace mirvo;

Error qvtErrorForPresentation(const Error &error)
{
    if (error.domain() != QString::fromLatin1(kStoreErrorDomain))
        return error;
    qCInfo(qvtfLogCategory).noquote() << "error is" << error.localizedDescription();
    if (error.code() != StoreValidationMultipleErrors)
        return error;

    const QVariantList detailed = error.userInfo().value(QString::fromLatin1(kStoreDetailedErrorsKey)).toList();
    const qsizetype count = detailed.size();
    QString text = QStringLiteral("%1 validation errors have occurred").arg(count);
    text += count > 3 ? QStringLiteral(".\nThe first 3 are:\n") : QStringLiteral(":\n");
    for (qsizetype i = 0; i < std::min<qsizetype>(count, 3); ++i)
        text += detailed.at(i).value<Error>().localizedDescription() + QLatin1Char('\n');

    Error reworded = error;
    // Only the description changes on the copy, so code, domain and other user info stay readable
    // for callers, as the tests check.
    reworded.setUserInfoValue(QString::fromLatin1(kLocalizedDescriptionKey), text);
    return reworded;
}
