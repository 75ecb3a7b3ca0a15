/*
 * Lets an envelope's settings be tried out on a scratch-pad copy and copied to the document's
 * envelope on save. Each setter writes to the copy and then goes through settingsChanged, which
 * refreshes the scratch controller and brings the pop-ups in line. When no copy could be made, the
 * setters change nothing and saving fails.
 */
#include "QVTBudgetItemEditorSession.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetModelErrors.h"
#include "budgets/QVTBudgetText.h"

#include "primary/QVTAccountsPackage.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

using mirvo::Decimal;
using mirvo::Error;

QVTBudgetItemEditorSession::QVTBudgetItemEditorSession(QVTBudgetItemController &envelope,
                                                       std::shared_ptr<QVTAccountsPackage> scratchPad)
    : m_envelope(envelope)
    , m_documentItem(envelope.budgetItem())
    , m_scratchController(std::make_unique<QVTBudgetController>())
{
    QVTBudgetController *documentController = envelope.controller();
    QVTAccountsPackage *package = documentController ? documentController->accountsPackage() : nullptr;
    if (package && envelope.budgetItem()) {
        // A pad passed in is shared with the caller; otherwise one is made from the document's
        // package.
        m_scratchPad = scratchPad ? std::move(scratchPad) : package->makeScratchPadAccountsPackage();
        auto *budget = dynamic_cast<QVTBudget *>(m_scratchPad->objectForForeignObject(documentController->budget()));
        // The cast gives null when the pad has no matching envelope, and the setters and save test
        // for that.
        m_scratchItem = dynamic_cast<QVTBudgetItem *>(m_scratchPad->objectForForeignObject(envelope.budgetItem()));
        m_scratchController->setBudget(budget);
        // The copy uses the document's clock and visible period, so both controllers work on the
        // same period. The lambda holds a bare pointer, which is why the document's controller
        // must outlive the session.
        m_scratchController->setClock([documentController] { return documentController->now(); });
        m_scratchController->setVisiblePeriodIndex(documentController->visiblePeriodIndex());
    }
    // This also runs without a scratch envelope, so forEnvelope has to accept null.
    m_popUps = QVTBudgetItemPopUps::forEnvelope(scratchPadBudgetItemController());
}

QVTBudgetItemEditorSession::~QVTBudgetItemEditorSession()
{
    // The period controller holds the scratch pad's objects: it goes first.
    m_scratchController.reset();
    // Gives up only this session's share; a pad passed in lives on while its owner holds it.
    m_scratchPad.reset();
}

QVTBudgetItemController *QVTBudgetItemEditorSession::scratchPadBudgetItemController()
{
    // Looked up on each call because a refresh replaces the controllers; do not keep the pointer
    // across an edit.
    return m_scratchItem ? m_scratchController->controllerForBudgetItem(m_scratchItem) : nullptr;
}

QVTBudgetItem *QVTBudgetItemEditorSession::scratchItem()
{
    return m_scratchItem;
}

QList<QVTLineItem *> QVTBudgetItemEditorSession::lineItems()
{
    QVTBudgetItemController *envelope = scratchPadBudgetItemController();
    return envelope ? envelope->orderedSpentLineItems() : QList<QVTLineItem *>();
}

bool QVTBudgetItemEditorSession::setPaymentAmount(const Decimal &amount, Error *error)
{
    if (!m_scratchItem)
        return false;
    // Only NaN is refused here; zero and negative amounts go through to the envelope.
    if (amount.isNaN()) {
        mirvo::setError(error, Error(QString::fromLatin1(kQVTBudgetModelErrorsDomain), QVTBudgetModelErrorInvalidFrequencyOrPeriod, QVTBudgetText::localized("The amount is not a number.")));
        return false;
    }
    m_scratchItem->setPaymentAmount(amount);
    // The amount does not alter which due choices exist, so the pop-ups are not refilled.
    settingsChanged(false);
    return true;
}

bool QVTBudgetItemEditorSession::setItemPeriod(qint64 period, Error *error)
{
    // The raw number is validated before the cast to the enum below. Without a scratch envelope
    // the result is false and the error is left untouched.
    if (!m_scratchItem || !m_scratchItem->validateItemPeriod(period, error))
        return false;
    m_scratchItem->setItemPeriod(QVTFCalendarIntervalType(period));
    settingsChanged(true);
    return true;
}

bool QVTBudgetItemEditorSession::setItemFrequency(qint64 frequency, Error *error)
{
    if (!m_scratchItem || !m_scratchItem->validateItemFrequency(frequency, error))
        return false;
    m_scratchItem->setItemFrequency(frequency);
    settingsChanged(true);
    return true;
}

void QVTBudgetItemEditorSession::setPaymentIntervalDue(qint64 due)
{
    if (!m_scratchItem)
        return;
    m_scratchItem->setPaymentIntervalDue(due);
    settingsChanged(false);
}

// Needs a scratch envelope: m_scratchItem is read below without a test, so each setter checks it
// beforehand.
void QVTBudgetItemEditorSession::settingsChanged(bool cycleChanged)
{
    // The envelope controllers cache their figures: new settings need new ones.
    m_scratchController->refreshBudgetItems();
    // Fetched after the refresh, since a controller obtained earlier would be out of date.
    QVTBudgetItemController *envelope = scratchPadBudgetItemController();
    if (cycleChanged) {
        refillPopUps();
    } else {
        // The selections follow the settings even when the choices stay.
        m_popUps.selectedFrequency = m_scratchItem->itemFrequency();
        m_popUps.selectedDue = envelope ? envelope->paymentIntervalDue() : 0;
    }
}

void QVTBudgetItemEditorSession::refillPopUps()
{
    m_popUps = QVTBudgetItemPopUps::forEnvelope(scratchPadBudgetItemController());
    // The new pop-ups are in place before the handler runs, so it can read them through popUps().
    // The constructor fills them directly, as no handler can be set by then.
    if (m_popUpsChanged)
        m_popUpsChanged();
}

bool QVTBudgetItemEditorSession::save(Error *error)
{
    // The envelope may have been deleted or have lost its context while the editor was open;
    // nothing is copied then.
    if (!m_scratchItem || !m_documentItem || m_documentItem->isDeleted() || !m_documentItem->managedObjectContext())
        return false;
    // One undo step of its own, whatever the event loop groups around it.
    mirvo::UndoManager *undo = m_documentItem->managedObjectContext()->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    // The result is kept rather than returned at once, so that the undo group is closed after a
    // failed copy too.
    const bool copied = QVTBudgetFeaturePackageContextCopying::copyBudgetItem(m_scratchItem, m_documentItem, error);
    if (undo)
        undo->endUndoGrouping();
    return copied;
}
