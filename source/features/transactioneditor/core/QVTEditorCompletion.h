#pragma once

#include <QString>
#include <QStringList>

class QVTAccountsPackage;

// The completion lists of the editor's payee, category and security fields.
namespace QVTEditorCompletion {

// The candidate begins with the word, compared ignoring case, diacritics
// and character width. An empty word matches every candidate.
bool completionNameMatches(const QString &candidate, const QString &word);

// Memorized payees by title (empty titles left out; equal ones repeated).
QStringList payeeCompletionNamesForWord(QVTAccountsPackage &package, const QString &word);
// Long display names of the active securities, in their order.
QStringList securityCompletionNamesForWord(QVTAccountsPackage &package, const QString &word);
// Categories by full name in tree order, then source accounts by name. A
// word ending with ":" lists the parent's name with its colon once, then
// the full names of the subcategories that match.
QStringList categoryCompletionNamesForWord(QVTAccountsPackage &package, const QString &word);

} // namespace QVTEditorCompletion
