#include "migration/QVTDocumentConversion.h"

#include "primary/QVTAccountModelErrors.h"

std::optional<QVTConversionResult> QVTDocumentConversion::convert(const QString &, const QString &,
                                                                  const std::optional<QString> &, const Progress &,
                                                                  mirvo::Error *error)
{
    // The conversion road is being built; until then every source fails
    // as one without a model to convert it with.
    if (error)
        *error = mirvo::Error(qvtLocalizedString(QStringLiteral("Migration Failed")), 420, QVariantMap());
    return std::nullopt;
}
