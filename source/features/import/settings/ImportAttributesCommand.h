#pragma once

class AccountsDocument;
class ImportAttributes;
class QVTPrimaryAccount;

// The document's command that opens the importing-rules sheet on the
// account selected in its main window.
namespace ImportAttributesCommand {

// Beeps and shows nothing unless the account is a source account (role 1).
// The sheet is made once per document and reused for every account; it is
// given the account's record, made and bound when the account has none.
ImportAttributes *showImportAttributes(AccountsDocument *document, QVTPrimaryAccount *account);
// The same for the document's selected account.
ImportAttributes *showImportAttributes(AccountsDocument *document);
// The document's sheet, or null before the first opening.
ImportAttributes *importAttributesSheet(const AccountsDocument *document);

// Lets every document answer "showImportAttributes:".
void installInDocuments();

} // namespace ImportAttributesCommand
