/*
 * Runs the repairs after a conversion in a fixed order: transaction types, data, warnings, save.
 * Each step needs a loaded document, and the window that shows the warnings is reached through an
 * installed handler.
 */
#include "AccountsDocumentMigration.h"

#include "AccountsDocument.h"
#include "migration/QVTStoreMigration.h"
#include "primary/QVTAccountsPackageMigration.h"

#include <QFileInfo>

namespace AccountsDocumentMigration {

namespace {
WarningsHandler &warningsHandler()
{
    // Built on first call, so a handler can be installed before anything else here has run; an
    // empty one means that no log is shown.
    static WarningsHandler handler;
    return handler;
}
} // namespace

std::optional<bool> needToMigrateFileAtURL(const QString &path, mirvo::Error *error)
{
    // A path that is not a folder is checked as the data file itself.
    const QString store = QFileInfo(path).isDir() ? QVTAccountsPackage::accountsDataURLPathForPackageAtPath(path) : path;
    return QVTStoreMigration::needToMigrateFileAtURL(store, error);
}

void fixupTransactionTypesAfterMigration(AccountsDocument *document)
{
    if (document && document->isLoaded())
        qvtFixupTransactionTypesAfterMigration(document->accountsPackage());
}

void closeBecauseMigrationDidFail(AccountsDocument *document)
{
    if (!document)
        return;
    // Without a file the close saves nothing.
    document->setFileURL(QString());
    document->close();
}

QVTMigrationIssues fixupDataAfterMigration(AccountsDocument *document)
{
    if (!document || !document->isLoaded())
        return {};
    fixupTransactionTypesAfterMigration(document);
    const QVTMigrationIssues issues = qvtFixupDataAfterMigration(document->accountsPackage());
    if (!issues.isEmpty() && warningsHandler())
        warningsHandler()(document, issues);
    // A failed save does not change the answer, which was fixed before it.
    mirvo::Error ignored;
    document->accountsPackage()->save(&ignored);
    return issues;
}

void setShowMigrationWarningsHandler(WarningsHandler handler)
{
    warningsHandler() = std::move(handler);
}

} // namespace AccountsDocumentMigration
