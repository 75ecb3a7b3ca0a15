/*
 * Opens the importing-rules sheet for an account and keeps one sheet per document in a table that
 * opening, lookup and clean-up share. Opening checks the account, finds or makes the sheet,
 * obtains the settings record and only then fills and shows the sheet. The installed handler takes
 * the same path with the document's selected account.
 */
#include "settings/ImportAttributesCommand.h"

#include "settings/AccountImportAttributes.h"
#include "settings/ImportAttributes.h"

#include "AccountsDocument.h"
#include "QVTUserInteraction.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTPrimaryAccount.h"

#include <QHash>
#include <QPointer>

namespace ImportAttributesCommandDetail {

QHash<const AccountsDocument *, QPointer<ImportAttributes>> &sheets()
{
    // A QPointer turns null once its sheet is deleted, for instance along with its parent window,
    // so the next opening makes a new one.
    static QHash<const AccountsDocument *, QPointer<ImportAttributes>> table;
    return table;
}

} // namespace ImportAttributesCommandDetail

namespace ImportAttributesCommand {

ImportAttributes *importAttributesSheet(const AccountsDocument *document)
{
    return ImportAttributesCommandDetail::sheets().value(document);
}

ImportAttributes *showImportAttributes(AccountsDocument *document, QVTPrimaryAccount *account)
{
    if (!document || !account || account->accountRole() != 1) {
        QVTUserInteraction::current().beep();
        return nullptr;
    }
    ImportAttributes *sheet = importAttributesSheet(document);
    if (!sheet) {
        sheet = new ImportAttributes(document->windowForSheet());
        sheet->setManagedObjectContext(document->managedObjectContext());
        ImportAttributesCommandDetail::sheets().insert(document, sheet);
        // The document is already being destroyed when this runs, so its pointer serves only as a
        // key; take() drops the entry before another document can reuse the address.
        QObject::connect(document, &QObject::destroyed, [document] {
            if (ImportAttributes *gone = ImportAttributesCommandDetail::sheets().take(document))
                gone->deleteLater();
        });
    }
    mirvo::Error error;
    // Obtained before the title, account and content are set: on failure a reused sheet keeps its
    // earlier ones.
    AccountImportAttributes *record = AccountImportAttributes::recordForAccountCreatingIfNeeded(account, &error);
    if (!record) {
        QVTUserInteraction::current().presentError(error, document->windowForSheet());
        return nullptr;
    }
    sheet->setSheetTitle(qvtLocalizedString(QStringLiteral("Importing rules for %1")).arg(account->name()));
    sheet->setSelectedAccount(account);
    sheet->setObjectControllerContent(record);
    sheet->runAsSheetOnWindow(document->windowForSheet(), document);
    return sheet;
}

ImportAttributes *showImportAttributes(AccountsDocument *document)
{
    return showImportAttributes(document, document ? document->selectedAccount() : nullptr);
}

void installInDocuments()
{
    AccountsDocument::setShowImportAttributesHandler(
        [](AccountsDocument *document) { showImportAttributes(document); });
}

} // namespace ImportAttributesCommand
