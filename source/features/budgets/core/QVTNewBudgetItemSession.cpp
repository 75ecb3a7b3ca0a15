/*
 * Lets the user set up a new envelope on a scratch pad, so that trying out categories leaves the
 * document's budget alone. The constructor gives a second controller the same budget, clock and
 * visible period, and choose() makes the picked envelope there. save() then finds the matching
 * account in the document, makes the envelope in the real snapshot and copies the prepared
 * settings onto it. Objects of the two packages are not mixed: each crossing goes through
 * objectForForeignObject() or the final copy.
 */
#include "QVTNewBudgetItemSession.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSnapshot.h"
#include "budgets/QVTBudgetText.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"
#include "primary/QVTPrimaryAccount.h"

#include <QScopeGuard>

using mirvo::Error;
using Kind = QVTNewBudgetItemSession::MenuEntry::Kind;

QVTNewBudgetItemSession::QVTNewBudgetItemSession(QVTBudgetController &controller)
    : m_controller(controller)
    , m_scratchController(std::make_unique<QVTBudgetController>())
{
    // Without a package there is no pad and the scratch controller has no budget. The menu then
    // stays empty and choose() does nothing.
    if (QVTAccountsPackage *package = controller.accountsPackage()) {
        m_scratchPad = package->makeScratchPadAccountsPackage();
        m_scratchController->setBudget(dynamic_cast<QVTBudget *>(m_scratchPad->objectForForeignObject(controller.budget())));
        // The clock holds a reference to the view's controller and asks it each time, so both
        // controllers agree on the current date.
        m_scratchController->setClock([&controller] { return controller.now(); });
        m_scratchController->setVisiblePeriodIndex(controller.visiblePeriodIndex());
    }
    buildCategoryMenu();
}

QVTNewBudgetItemSession::~QVTNewBudgetItemSession()
{
    // The scratch controller points at a budget that lives in the pad, so it is released before
    // the pad.
    m_scratchController.reset();
    m_scratchPad.reset();
}

void QVTNewBudgetItemSession::buildCategoryMenu()
{
    m_menu.clear();
    QVTBudgetSnapshot *snapshot = m_controller.snapshot();
    QVTAccountsPackage *package = m_controller.accountsPackage();
    if (!snapshot || !package)
        return;
    m_menu.append({Kind::NoCategory, QVTBudgetText::localized("No Category"), nullptr});
    m_menu.append({Kind::Separator, QString(), nullptr});
    const QList<QVTPrimaryAccount *> sources = snapshot->sourceAccounts();
    for (QVTAccount *account : package->orderedActiveDestinationAccounts()) {
        if (account->isInserted() || snapshot->accountIsBudgeted(account, false))
            continue;
        // Sources are primary accounts, so the cast settles whether an account can be one. Money
        // moving to a source stays within the budget and needs no envelope.
        if (auto *primary = dynamic_cast<QVTPrimaryAccount *>(account); primary && sources.contains(primary))
            continue;
        m_menu.append({Kind::Account, account->fullyQualifiedDisplayName(), account});
    }
    // The second argument is false so that the lookup only asks. With true, as in choose(),
    // building the menu would make the envelopes it is looking for.
    const bool lacksIncome = !snapshot->budgetItemForUncategorizedExpesne(false, false);
    const bool lacksExpense = !snapshot->budgetItemForUncategorizedExpesne(true, false);
    if (lacksIncome) {
        m_menu.append({Kind::Separator, QString(), nullptr});
        m_menu.append({Kind::UncategorizedIncome, QVTBudgetText::localized("Uncategorized Income"), nullptr});
    }
    if (lacksExpense) {
        // One separator serves both uncategorized entries. When income is missing too, it was
        // already added above.
        if (!lacksIncome)
            m_menu.append({Kind::Separator, QString(), nullptr});
        m_menu.append({Kind::UncategorizedExpense, QVTBudgetText::localized("Uncategorized Expense"), nullptr});
    }
}

void QVTNewBudgetItemSession::choose(qsizetype index)
{
    if (index < 0 || index >= m_menu.size() || !m_scratchController->budget())
        return;
    const MenuEntry &entry = m_menu.at(index);
    QVTBudgetSnapshot *scratchSnapshot = m_scratchController->snapshot();
    switch (entry.kind) {
    case Kind::Separator:
        return;
    case Kind::NoCategory:
        // Clearing the choice is enough: save() then has nothing to store and succeeds.
        m_prepared = nullptr;
        return;
    case Kind::Account: {
        auto *account = dynamic_cast<QVTAccount *>(m_scratchPad->objectForForeignObject(entry.account));
        if (!account) {
            qWarning("We should always get an account here");
            return;
        }
        // Envelopes prepared for earlier choices may remain on the pad, but save() copies just the
        // one in m_prepared.
        m_prepared = scratchSnapshot->budgetItemForAccount(account, true);
        m_canChangeExpense = account->accountRole() == 1;
        break;
    }
    case Kind::UncategorizedIncome:
        m_prepared = scratchSnapshot->budgetItemForUncategorizedExpesne(false, true);
        break;
    case Kind::UncategorizedExpense:
        m_prepared = scratchSnapshot->budgetItemForUncategorizedExpesne(true, true);
        break;
    }
    m_scratchController->refreshBudgetItems();
}

QVTBudgetItemController *QVTNewBudgetItemSession::scratchPadBudgetItemController()
{
    if (!m_prepared)
        return nullptr;
    // Refreshed on each call, so that the item controller returned reflects settings changed on
    // the prepared envelope since the last one.
    m_scratchController->refreshBudgetItems();
    return m_scratchController->controllerForBudgetItem(m_prepared);
}

QVTBudgetItemPopUps QVTNewBudgetItemSession::popUps()
{
    return QVTBudgetItemPopUps::forEnvelope(scratchPadBudgetItemController());
}

bool QVTNewBudgetItemSession::save(Error *error)
{
    // Cleared first, so that a save that stores nothing does not report the envelope of an earlier
    // one.
    m_itemSaved = nullptr;
    if (!m_prepared)
        return true;
    QVTBudgetSnapshot *snapshot = m_controller.snapshot();
    QVTAccountsPackage *package = m_controller.accountsPackage();
    if (!snapshot || !package)
        return false;
    mirvo::UndoManager *undo = package->managedObjectContext()->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    // Closes the group on every return below. It runs after the action name is set, so the name is
    // given while the group is still open.
    const auto endGroup = qScopeGuard([undo] {
        if (undo)
            undo->endUndoGrouping();
    });
    QVTBudgetItem *made = nullptr;
    // An envelope with an account is matched through that account. An uncategorized one has none,
    // so its expense flag tells which of the two to make.
    if (QVTAccount *scratchAccount = m_prepared->account()) {
        auto *account = dynamic_cast<QVTAccount *>(package->objectForForeignObject(scratchAccount));
        made = account ? snapshot->budgetItemForAccount(account, true) : nullptr;
    } else {
        made = snapshot->budgetItemForUncategorizedExpesne(m_prepared->isExpense(), true);
    }
    if (!made)
        return false;
    m_itemSaved = made;
    const bool copied = QVTBudgetFeaturePackageContextCopying::copyBudgetItem(m_prepared, made, error);
    // The copy names the step as a change; it is a new envelope.
    if (copied && undo)
        undo->setActionName(qvtLocalizedString(QStringLiteral("New Envelope")));
    return copied;
}
