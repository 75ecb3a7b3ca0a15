/*
 * Builds the completion list in one pass over the package's accounts, keeping their order. Text
 * ending in a colon switches to a mode that puts one parent path ahead of the matching names below
 * it.
 */
#include "QVTTemplateCategoryCompletion.h"

#include "QVTEditorCompletion.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"

namespace {

QString completionCandidateName(const QVTAccount &account)
{
    return account.accountRole() == 1 ? account.name() : account.fullName();
}

} // namespace

QStringList QVTTemplateCategoryCompletion::categoryCompletionNamesForWord(QVTAccountsPackage &package, const QString &text)
{
    // A lone ":" is too short for this mode and stays an ordinary prefix.
    const bool colonMode = text.size() > 1 && text.endsWith(QLatin1Char(':'));
    const QString prefix = colonMode ? text.chopped(1) : text;
    QStringList names;
    bool parentListed = false;
    for (const QVTAccount *account : package.orderedActiveDestinationAccounts()) {
        const QString name = completionCandidateName(*account);
        if (name.size() < prefix.size() || !QVTEditorCompletion::completionNameMatches(name, prefix))
            continue;
        if (!colonMode) {
            names.append(name);
            continue;
        }
        // Searched from the end down to the second character: a leading
        // colon separates nothing.
        const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
        if (colon < 1)
            continue;
        if (!parentListed) {
            const QString parent = name.left(colon + 1);
            // This drops the name as well as its parent: for "Car:Fu:", a matching "Car:Fuel" has
            // the parent "Car:", 4 characters against 6. Once a parent is listed, later names skip
            // this test.
            if (parent.size() < prefix.size())
                continue; // the parent lies above what was typed: try the next name
            names.append(parent);
            parentListed = true;
        }
        names.append(name);
    }
    return names;
}
