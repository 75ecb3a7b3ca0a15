/*
 * Answers whether a file needs converting and carries the conversion out, through a replaceable
 * road. Each function of the road is tested on its own, so a road that sets only one of them
 * leaves the other to the built-in migration.
 */
#include "QVTNewDocumentConversion.h"

#include "migration/QVTDocumentConversion.h"
#include "migration/QVTStoreMigration.h"
#include "primary/QVTAccountsPackage.h"

#include <QFileInfo>

namespace QVTNewDocumentConversion {

namespace {

Road &road()
{
    static Road registered;
    return registered;
}

} // namespace

// Passing an empty Road clears both functions and so brings the built-in migration back.
void setRoad(Road newRoad)
{
    road() = std::move(newRoad);
}

bool needToMigrateFileAtURL(const QString &path)
{
    if (road().needToMigrateFileAtURL)
        return road().needToMigrateFileAtURL(path);
    // A package stands for its store; a file without readable metadata is not one to convert.
    const QString store = QFileInfo(path).isDir() ? QVTAccountsPackage::accountsDataURLPathForPackageAtPath(path) : path;
    mirvo::Error ignored;
    return QVTStoreMigration::needToMigrateFileAtURL(store, &ignored).value_or(false);
}

bool convert(const QString &source, const QString &savePath, const std::optional<QString> &password, Result *result,
             mirvo::Error *error)
{
    if (road().convert)
        return road().convert(source, savePath, password, result, error);
    const std::optional<QVTConversionResult> converted = QVTDocumentConversion::convert(source, savePath, password, {}, error);
    if (!converted)
        return false;
    // The result is optional and stays untouched on failure. True does not yet mean a finished
    // document: callers must also look at passwordNeeded, which arrives by this path.
    if (result) {
        result->passwordNeeded = converted->passwordNeeded;
        result->issues.clear();
        for (const QVTMigrationIssue &issue : converted->issues)
            result->issues.append({qint32(issue.type()), issue.message()});
    }
    return true;
}

} // namespace QVTNewDocumentConversion
