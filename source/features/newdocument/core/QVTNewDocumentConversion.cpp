#include "QVTNewDocumentConversion.h"

#include "primary/QVTAccountModelErrors.h"
#include "newdocument/QVTQIFImportOperation.h"

namespace QVTNewDocumentConversion {

namespace {

Road &road()
{
    static Road registered;
    return registered;
}

} // namespace

void setRoad(Road newRoad)
{
    road() = std::move(newRoad);
}

bool needToMigrateFileAtURL(const QString &path)
{
    return road().needToMigrateFileAtURL && road().needToMigrateFileAtURL(path);
}

bool convert(const QString &source, const QString &savePath, const std::optional<QString> &password, Result *result,
             mirvo::Error *error)
{
    if (!road().convert) {
        mirvo::setError(error, mirvo::Error(QString::fromLatin1(kQVTAccountsDocumentMigrationDomainError), 1,
                                            qvtLocalizedString(QStringLiteral("Conversion Not Available"))));
        return false;
    }
    return road().convert(source, savePath, password, result, error);
}

} // namespace QVTNewDocumentConversion
