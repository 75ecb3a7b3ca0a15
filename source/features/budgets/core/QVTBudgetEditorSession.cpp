/*
 * Keeps a budget's name and source-account ticks as pending edits until they are saved.
 * Construction copies both out of the budget and its current snapshot, and the setters then change
 * only that copy. Saving runs its checks on the name and accounts before the first write, so a
 * refused name or account leaves the budget as it was.
 */
#include "QVTBudgetEditorSession.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetModelErrors.h"
#include "budgets/QVTBudgetSnapshot.h"
#include "budgets/QVTBudgetText.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTUndoStepName.h"

#include <algorithm>

using mirvo::Error;

QVTBudgetEditorSession::QVTBudgetEditorSession(QVTBudget &budget)
    : m_budget(budget)
{
    setupForBudget();
}

void QVTBudgetEditorSession::setupForBudget()
{
    m_name = m_budget.name();
    m_nodes.clear();
    QVTAccountsPackage *package = m_budget.accountsPackage();
    // Without an accounts package the list stays empty.
    if (package)
        for (QVTPrimaryAccount *account : package->orderedActiveSourceAccounts())
            m_nodes.append({account, 0});
    // The sort is stable, so two accounts both named "Savings" keep the order the package gave
    // them.
    std::stable_sort(m_nodes.begin(), m_nodes.end(),
                     [](const auto &a, const auto &b) { return a.account->name() < b.account->name(); });
    const QVTBudgetSnapshot *snapshot = m_budget.currentSnapShot();
    const QList<QVTPrimaryAccount *> sources = snapshot ? snapshot->sourceAccounts() : QList<QVTPrimaryAccount *>();
    // Ticks are matched by account pointer, so the sort above cannot misplace them. With no
    // snapshot, every row starts unticked.
    for (QVTBudgetAccountSelectionNode &node : m_nodes)
        node.selected = sources.contains(node.account) ? 1 : 0;
    m_edited = false;
}

void QVTBudgetEditorSession::setSelected(qsizetype node, bool selected)
{
    // An index outside the list is ignored. The edited flag is not raised here; setEdited does
    // that.
    if (node >= 0 && node < m_nodes.size())
        m_nodes[node].selected = selected ? 1 : 0;
}

bool QVTBudgetEditorSession::validateSourceAccount(const QVTPrimaryAccount *account, Error *error) const
{
    const QVTBudgetSnapshot *snapshot = m_budget.currentSnapShot();
    // With no account or no snapshot there is nothing to clash with, so the check passes.
    if (!account || !snapshot)
        return true;
    for (const QVTBudgetItem *item : snapshot->orderedBudgetItems()) {
        const QVTAccount *budgeted = item->account();
        // Accounts are compared by unique id, not by pointer.
        if (!budgeted || budgeted->uniqueID() != account->uniqueID())
            continue;
        Error inUse(QString::fromLatin1(kQVTBudgetModelErrorsDomain), QVTBudgetModelErrorAccountInUse,
                    QVTBudgetText::localized("Account In Use"));
        const QString kind = item->isExpense() ? QVTBudgetText::localized("an expense") : QVTBudgetText::localized("income");
        // The two placeholders are filled in order, for example: The account, "Rent" is already
        // budgeted as an expense.
        inUse.setUserInfoValue(
            QString::fromLatin1(mirvo::kLocalizedRecoverySuggestionErrorKey),
            QVTBudgetText::format(QVTBudgetText::localized("The account, \"%@\" is already budgeted as %@. Remove it from the "
                                                           "budget to add it as a source account."),
                                  {budgeted->name(), kind}));
        mirvo::setError(error, inUse);
        return false;
    }
    return true;
}

bool QVTBudgetEditorSession::save(Error *error)
{
    if (!m_budget.validateName(m_name, error))
        return false;
    QList<QVTPrimaryAccount *> ticked;
    for (QVTBudgetAccountSelectionNode &node : m_nodes) {
        if (!node.selected)
            continue;
        // The first refusal ends the save, and later rows keep their ticks. If the refused account
        // was the only one ticked, the next save finds no ticks, checks every row and is refused
        // by the same account again.
        if (!validateSourceAccount(node.account, error)) {
            node.selected = 0;
            return false;
        }
        ticked.append(node.account);
    }
    // No ticks stands for every source account: each must be free.
    if (ticked.isEmpty())
        for (const QVTBudgetAccountSelectionNode &node : m_nodes)
            if (!validateSourceAccount(node.account, error))
                return false;
    // Both checks have passed by now, so writing can begin. An empty list is stored as it is and
    // not expanded to all accounts.
    if (QVTBudgetSnapshot *snapshot = m_budget.currentSnapShot())
        snapshot->setSourceAccounts(ticked);
    m_budget.setName(m_name);
    m_edited = false;
    QVTAccountsPackage *package = m_budget.accountsPackage();
    if (package)
        qvtNameUndoStep(package->managedObjectContext(), "Budget Change");
    return package && package->save(error);
}
