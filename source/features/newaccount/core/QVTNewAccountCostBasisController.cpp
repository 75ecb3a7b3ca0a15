/*
 * Walks the investment positions of a new account that lack a cost basis and collects purchases
 * until the shares of each remaining position are explained. Committing or skipping moves the
 * current position along, and once no unbalanced position is left both end in the same final
 * write. The purchase under edit exists only while the current position is unbalanced, so it is
 * replaced or dropped whenever the position changes. Purchases stay in the fix-ups until that
 * write, which turns them into transactions of the scratch account, adds the balance line and then
 * commits.
 */
#include "QVTNewAccountCostBasisController.h"

#include "QVTNewAccountFinishedController.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"

using mirvo::Decimal;

// The list is this controller's own copy, so skipping a position shortens it here and not in the
// setup info, while the fix-ups are shared pointers to the same objects.
QVTNewAccountCostBasisController::QVTNewAccountCostBasisController(QVTNewAccountSetupInfo &info)
    : m_info(info)
    , m_fixups(info.investmentPositionFixups)
    , m_skipButtonTitle(qvtLocalizedString(QStringLiteral("Skip")))
{
    if (!m_fixups.isEmpty())
        setCurrentInvestmentPosition(m_fixups.first());
}

void QVTNewAccountCostBasisController::setCurrentInvestmentPosition(const Fixup &fixup)
{
    m_current = fixup;
    // The old purchase goes before the checks below, so a null or already balanced position ends
    // up with nothing under edit.
    m_editing.reset();
    if (!fixup)
        return;
    m_skipButtonTitle = qvtLocalizedString(QStringLiteral("Skip %1"))
                            .arg(fixup->security ? fixup->security->displayNameShort() : QString());
    if (!fixup->isBalanced())
        beginNewCostBasisInfo();
}

void QVTNewAccountCostBasisController::beginNewCostBasisInfo()
{
    // A new purchase starts from the shares still unexplained: for a position of 100 shares with
    // 60 already entered, it proposes 40.
    m_editing = std::make_shared<QVTNewAccountCostBasisInfo>(m_current->remainingSharesToFix());
    m_editing->acquiredDate = firstDateForACostBasis();
}

QDateTime QVTNewAccountCostBasisController::firstDateForACostBasis() const
{
    if (!m_info.scratchPadAccount)
        return QDateTime::currentDateTime();
    return QVTNewAccountFinishedController::dayBeforeFirstLineItem(m_info.scratchPadAccount);
}

bool QVTNewAccountCostBasisController::costBasisFieldsHaveValues(int tag, const QString &text) const
{
    if (!m_editing)
        return false;
    const bool typed = !text.isEmpty();
    const bool shares = m_editing->numberOfShares.has_value();
    const bool price = m_editing->sharesPrice.has_value();
    const bool date = m_editing->acquiredDate.isValid();
    // The field being typed in is judged by its text, the other fields by the values already
    // stored. Typing "10" as shares passes only when the purchase already has a valid date and a
    // total price.
    switch (tag) {
    case 0: // the date
        return typed && shares && price;
    case 1: // the shares
        return typed && date && price;
    case 2: // the total price
        return typed && shares && date;
    case 3: // the commission, which may stay empty
        return shares && date && price;
    default:
        return false;
    }
}

bool QVTNewAccountCostBasisController::allPositionsBalanced() const
{
    for (const Fixup &fixup : m_fixups)
        if (!fixup->isBalanced())
            return false;
    return true;
}

void QVTNewAccountCostBasisController::nextPosition()
{
    if (m_fixups.isEmpty())
        return;
    // The modulo wraps the last position to the first: with three positions, index 2 gives 3 % 3 =
    // 0. A current position that isn't in the list has index -1 and also leads to 0.
    const qsizetype index = m_fixups.indexOf(m_current);
    setCurrentInvestmentPosition(m_fixups[(index + 1) % m_fixups.size()]);
}

void QVTNewAccountCostBasisController::previousPosition()
{
    if (m_fixups.isEmpty())
        return;
    const qsizetype index = m_fixups.indexOf(m_current);
    setCurrentInvestmentPosition(m_fixups[index <= 0 ? m_fixups.size() - 1 : index - 1]);
}

void QVTNewAccountCostBasisController::nextPositionThatNeedsFixing()
{
    // At least one unbalanced position must exist, or the loop below would go round forever. An
    // empty list counts as balanced and returns here too.
    if (allPositionsBalanced())
        return;
    do
        nextPosition();
    while (m_current->isBalanced());
}

QVTNewAccountCostBasisController::Outcome QVTNewAccountCostBasisController::commitCostBasisInfo(mirvo::Error *error)
{
    if (!m_current || !m_editing)
        return Outcome::Stayed;
    // A refused share count leaves the purchase under edit, so the entry can be corrected and
    // committed again.
    if (!m_editing->validateNumberOfShares(m_editing->numberOfShares, error))
        return Outcome::Stayed;
    m_editing->setInvestmentPositionFixup(m_current);
    if (!m_current->isBalanced()) {
        beginNewCostBasisInfo();
        return Outcome::Stayed;
    }
    if (allPositionsBalanced())
        return next(error) ? Outcome::Committed : Outcome::Failed;
    nextPositionThatNeedsFixing();
    return Outcome::MovedOn;
}

QVTNewAccountCostBasisController::Outcome QVTNewAccountCostBasisController::skip(mirvo::Error *error)
{
    // The position leaves the list before the balance check, so it no longer holds up the commit,
    // and its purchases aren't written. Skipping the last one left empties the list, which counts
    // as balanced.
    m_fixups.removeAll(m_current);
    m_current.reset();
    m_editing.reset();
    if (allPositionsBalanced())
        return next(error) ? Outcome::Committed : Outcome::Failed;
    // Some position is still unbalanced here, so the list can't be empty.
    setCurrentInvestmentPosition(m_fixups.first());
    if (m_current->isBalanced())
        nextPositionThatNeedsFixing();
    return Outcome::MovedOn;
}

void QVTNewAccountCostBasisController::insertCostBasisLineItems()
{
    QVTPrimaryAccount *account = m_info.scratchPadAccount;
    QVTAccountsPackage *package = account ? account->accountsPackage() : nullptr;
    if (!package)
        return;
    for (const Fixup &fixup : std::as_const(m_fixups)) {
        for (const CostBasis &purchase : fixup->costBasisInfos()) {
            // Zero shares must be passed over because the price per share below divides by them.
            if (!purchase->numberOfShares || !purchase->sharesPrice || purchase->numberOfShares->isZero())
                continue;
            QVTLineItem *item = account->insertNewTransaction(purchase->acquiredDate);
            QVTTransaction *transaction = item ? item->transaction() : nullptr;
            if (!transaction)
                continue;
            transaction->beginEditing();
            transaction->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Buy")));
            item->setCleared(true);
            item->setSecurity(fixup->security);
            item->setSecurityShares(purchase->numberOfShares);
            item->setSecurityCommission(purchase->commission);
            // The entered price is the total for the purchase: 250 for 10 shares is stored as 25
            // per share.
            item->setSecurityPricePerShare(*purchase->sharesPrice / *purchase->numberOfShares);
            transaction->endEditing();
        }
    }
}

bool QVTNewAccountCostBasisController::next(mirvo::Error *error)
{
    insertCostBasisLineItems();
    QVTNewAccountFinishedController::createLineItemForBalance(m_info.accountBalance, QDateTime(), m_info.scratchPadAccount);
    return QVTNewAccountFinishedController::commitAccount(m_info.scratchPadAccount, error);
}
