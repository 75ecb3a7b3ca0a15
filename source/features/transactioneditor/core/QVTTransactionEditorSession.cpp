/*
 * Lets a transaction be edited on a copy in a scratch pad package, and copies it back to the
 * document on commit. beginEditing builds the pad and the copy, the edits happen there with the
 * pad's own undo manager, and commitChanges tidies the copy and writes it over the original. The
 * original item and its context must stay alive throughout, as the session holds only a plain
 * pointer. Committing does not end the editing; endEditing or a new original item does.
 */
#include "QVTTransactionEditorSession.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"

#include "base/QVTFNSDecimalNumber_Utils.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

namespace {

constexpr qint32 kCategoryRole = 2;
// A copy back that failed without saying why.
constexpr int kCopyBackFailedCode = 1000;

// All three must hold: a line with just a memo, or with an account and a zero amount, is kept.
bool isEmptySplitLine(const QVTLineItem &lineItem)
{
    return !lineItem.account() && lineItem.memo().isEmpty() && qvtfIsZero(lineItem.transactionAmount());
}

} // namespace

QVTTransactionEditorSession::QVTTransactionEditorSession() : QVTTransactionEditorSession(&QVTAccountsPackage::copyTransactionForLineItem)
{
}

// The copy function used on commit can be supplied by the caller; beginEditing still uses the
// package's own.
QVTTransactionEditorSession::QVTTransactionEditorSession(TransactionCopier copyBack) : m_copyBack(std::move(copyBack))
{
}

QVTTransactionEditorSession::~QVTTransactionEditorSession() = default;

void QVTTransactionEditorSession::setOriginalItem(QVTLineItem *lineItem)
{
    if (lineItem == m_originalItem)
        return;
    // The copy belongs to the previous item, so it is discarded before the pointer moves;
    // otherwise a commit would write it over the wrong transaction.
    endEditing();
    m_originalItem = lineItem;
}

mirvo::UndoManager *QVTTransactionEditorSession::undoManager() const
{
    // Null unless a copy is being edited. This is the pad's history, separate from the document's.
    return m_scratchPad && m_copy ? m_scratchPad->managedObjectContext()->undoManager() : nullptr;
}

// Discards any edit in progress, even if starting the new one then fails. The pad stays in a local
// variable until all has succeeded, so a failure frees it and leaves the session not editing.
bool QVTTransactionEditorSession::beginEditing()
{
    endEditing();
    QVTAccountsPackage *package = m_originalItem ? m_originalItem->accountsPackage() : nullptr;
    if (!package || !m_originalItem->transaction())
        return false;
    std::shared_ptr<QVTAccountsPackage> scratchPad = package->makeScratchPadAccountsPackage();
    if (!scratchPad || !scratchPad->managedObjectContext())
        return false;
    mirvo::UndoManager *undo = scratchPad->managedObjectContext()->undoManager();
    {
        // The copy is where an edit starts, not a step the user could undo.
        const mirvo::UndoRegistrationPause pause(undo);
        mirvo::Error error;
        QVTLineItem *copy = makeCopyLineItem(*scratchPad, &error);
        if (!copy || !QVTAccountsPackage::copyTransactionForLineItem(m_originalItem, copy, true, &error))
            return false;
        bringUnsavedChoicesInto(*scratchPad);
        m_copy = copy;
    }
    // Clears whatever is still on the stack, so the first undo step is the user's first edit.
    if (undo)
        undo->removeAllActions();
    m_scratchPad = std::move(scratchPad);
    return true;
}

QVTLineItem *QVTTransactionEditorSession::makeCopyLineItem(QVTAccountsPackage &scratchPad, mirvo::Error *error) const
{
    // A failed lookup gives null, which the cast passes through, and the code below takes over.
    if (auto *copy = dynamic_cast<QVTLineItem *>(scratchPad.objectForForeignObject(m_originalItem)))
        return copy;
    // Never saved: a fresh transaction of the same account and day takes the copy.
    auto *account = dynamic_cast<QVTPrimaryAccount *>(scratchPad.objectForForeignObject(m_originalItem->account(), true, error));
    return account ? account->insertNewTransaction(m_originalItem->transaction()->date()) : nullptr;
}

// Unsaved categories and securities are carried over so that the copy can refer to them. Results
// are ignored, so one that cannot be brought over does not stop the editing.
void QVTTransactionEditorSession::bringUnsavedChoicesInto(QVTAccountsPackage &scratchPad) const
{
    QVTAccountsPackage *package = m_originalItem->accountsPackage();
    for (QVTAccount *account : package->orderedActiveDestinationAccounts()) {
        if (account->isInserted() && account->accountRole() == kCategoryRole)
            scratchPad.objectForForeignObject(account, true, nullptr);
    }
    for (QVTSecurity *security : package->orderedActiveSecurities()) {
        if (security->isInserted())
            scratchPad.objectForForeignObject(security, true, nullptr);
    }
}

void QVTTransactionEditorSession::endEditing()
{
    // The copy lives in the pad, so its pointer is cleared before the pad is released.
    m_copy = nullptr;
    m_scratchPad.reset();
}

int QVTTransactionEditorSession::dropEmptySplitLines()
{
    QVTTransaction *transaction = m_copy ? m_copy->transaction() : nullptr;
    if (!transaction)
        return 0;
    int dropped = 0;
    for (QVTLineItem *splitLine : m_copy->orderedSiblingLineItems()) {
        // The count is asked for anew each time so that one split line stays: of three empty
        // lines, two are deleted and the third is kept. A refused deletion is not counted.
        if (m_copy->orderedSiblingLineItems().size() <= 1)
            break;
        if (isEmptySplitLine(*splitLine) && transaction->deleteLineItem(splitLine, nullptr))
            ++dropped;
    }
    return dropped;
}

// With nothing being edited there is nothing to write, and that counts as success. The listener
// hears of dropped lines before the copy back, so it is told even when the commit is then refused.
bool QVTTransactionEditorSession::commitChanges(mirvo::Error *error)
{
    if (!isEditing())
        return true;
    if (dropEmptySplitLines() > 0 && didDropSplitLines)
        didDropSplitLines();
    const bool copied = copyBack(error);
    // A refused commit changes nothing in the document, its payee memory
    // included: the restored transaction has nothing new to teach.
    if (copied && updatePayee) {
        // The title is read after the copy back, so it is the one just committed.
        const QVTTransaction *transaction = m_originalItem->transaction();
        updatePayee(transaction ? transaction->title() : QString(), m_originalItem);
    }
    return copied;
}

// Runs the copy inside one undo group: success closes it as a single step, and failure reverts it
// so the document stands as before.
bool QVTTransactionEditorSession::copyBack(mirvo::Error *error)
{
    mirvo::ManagedObjectContext *context = m_originalItem->managedObjectContext();
    if (!context)
        return false;
    // Without undo in the document the step is recorded all the same, on a
    // manager of its own, so that a failure can still be taken back.
    const bool borrowedUndo = !context->undoManager();
    if (borrowedUndo)
        context->setUndoManager(std::make_unique<mirvo::UndoManager>());
    mirvo::UndoManager *undo = context->undoManager();
    undo->beginUndoGrouping();
    mirvo::Error copyError;
    const bool copied = m_copyBack(m_copy, m_originalItem, true, &copyError);
    if (copied)
        undo->endUndoGrouping();
    else
        undo->revertOpenGroup();
    // The temporary manager goes only after the group is closed or reverted, since the context
    // owns it and undo points to it.
    if (borrowedUndo)
        context->setUndoManager(nullptr);
    if (!copied && error)
        *error = copyError ? copyError : qvtMakeInternalError(kCopyBackFailedCode);
    return copied;
}
