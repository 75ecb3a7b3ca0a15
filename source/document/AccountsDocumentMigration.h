#pragma once

#include "core/Error.h"
#include "migration/QVTMigrationIssue.h"

#include <QString>

#include <functional>
#include <optional>

class AccountsDocument;

// The document's side of migration: whether a file must be converted
// before it can be opened, the close of a new document whose conversion
// failed, and the repairs after a conversion run in the foreground with
// their log shown.
namespace AccountsDocumentMigration {

// A package stands for its data file. None, with the "Source Metadata Nil."
// error, for a file without readable metadata.
std::optional<bool> needToMigrateFileAtURL(const QString &path, mirvo::Error *error);
void fixupTransactionTypesAfterMigration(AccountsDocument *document);
// Closes without the document's own close steps: nothing of the failed new
// document is saved.
void closeBecauseMigrationDidFail(AccountsDocument *document);
// The transaction types, the repairs, the log shown when it holds anything,
// then a save (its failure ignored). The issues are answered.
QVTMigrationIssues fixupDataAfterMigration(AccountsDocument *document);

// How the log is shown: the migration feature installs its window.
using WarningsHandler = std::function<void(AccountsDocument *document, const QVTMigrationIssues &issues)>;
void setShowMigrationWarningsHandler(WarningsHandler handler);

} // namespace AccountsDocumentMigration
