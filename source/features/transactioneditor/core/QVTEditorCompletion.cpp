/*
 * Builds the suggestion lists for payees, securities and categories by walking the package's
 * ordered objects and keeping the names whose folded form starts with the folded word. Results
 * stay in the order the package or template list supplies, without sorting or removing duplicates.
 * Categories have a second mode, in which a trailing colon asks for the children of a parent.
 */
#include "QVTEditorCompletion.h"

#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountTraits.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTSecurity.h"

#include "locale/TextFolding.h"

using namespace mirvo;

namespace {

constexpr FoldOptions kCompletionFolding =
    FoldOption::CaseInsensitive | FoldOption::DiacriticInsensitive | FoldOption::WidthInsensitive;

// The word is folded once per list, each candidate once.
class CompletionMatcher
{
public:
    explicit CompletionMatcher(const QString &word)
        : m_emptyWord(word.isEmpty())
        , m_foldedWord(foldString(word, kCompletionFolding))
    {
    }

    bool matches(const QString &candidate) const
    {
        // An empty prefix would match anyway; the flag spares folding each candidate.
        return m_emptyWord || foldString(candidate, kCompletionFolding).startsWith(m_foldedWord);
    }

private:
    bool m_emptyWord;
    QString m_foldedWord;
};

QString candidateName(const QVTAccount &account)
{
    // The parent mode of the category list looks for its colons in the name chosen here, so this
    // choice also decides which accounts can appear as children.
    return qvtAccountRoleOf(&account) == 1 ? account.name() : account.fullName();
}

} // namespace

bool QVTEditorCompletion::completionNameMatches(const QString &candidate, const QString &word)
{
    return CompletionMatcher(word).matches(candidate);
}

QStringList QVTEditorCompletion::payeeCompletionNamesForWord(QVTAccountsPackage &package, const QString &word)
{
    QStringList names;
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(package);
    if (!templates)
        return names;
    const CompletionMatcher matcher(word);
    for (const QVTTransactionTemplate *transactionTemplate : templates->orderedTransactionTemplates()) {
        const QString title = transactionTemplate->title();
        // An empty word matches an empty title too, so empty titles need a test of their own.
        if (!title.isEmpty() && matcher.matches(title))
            names.append(title);
    }
    return names;
}

QStringList QVTEditorCompletion::securityCompletionNamesForWord(QVTAccountsPackage &package, const QString &word)
{
    QStringList names;
    const CompletionMatcher matcher(word);
    for (const QVTSecurity *security : package.orderedActiveSecurities()) {
        const QString name = security->displayNameLong();
        if (!name.isEmpty() && matcher.matches(name))
            names.append(name);
    }
    return names;
}

QStringList QVTEditorCompletion::categoryCompletionNamesForWord(QVTAccountsPackage &package, const QString &word)
{
    QStringList names;
    const QList<QVTAccount *> candidates = package.orderedActiveDestinationAccounts();
    if (word.isEmpty()) {
        for (const QVTAccount *account : candidates)
            names.append(candidateName(*account));
        return names;
    }
    // A lone ":" stays an ordinary prefix, because cutting off its colon would leave an empty word
    // that matches every candidate. "Auto:" is matched as "Auto".
    const bool parentMode = word.size() > 1 && word.endsWith(QLatin1Char(':'));
    const CompletionMatcher matcher(parentMode ? word.chopped(1) : word);
    bool parentListed = false;
    for (const QVTAccount *account : candidates) {
        const QString name = candidateName(*account);
        if (!matcher.matches(name))
            continue;
        if (!parentMode) {
            names.append(name);
            continue;
        }
        // A colon in the first position separates nothing.
        const qsizetype colon = name.size() > 1 ? name.lastIndexOf(QLatin1Char(':')) : -1;
        // A name without a colon gives -1 and one whose only colon comes first gives 0. Neither
        // has a parent part, so both are left out in this mode.
        if (colon < 1)
            continue;
        if (!parentListed) {
            // For the word "auto:" and a first match "Auto:Fuel" the colon is at 4, so left(5)
            // lists "Auto:" and then "Auto:Fuel" follows. A later "Auto:Repair" adds only itself.
            // The heading takes the candidate's spelling, not the typed one.
            names.append(name.left(colon + 1));
            parentListed = true;
        }
        names.append(name);
    }
    return names;
}
