#pragma once

#include "QVTBudgetItemPopUps.h"

#include "budgets/QVTBudgetController.h"
#include "core/Error.h"
#include "decimal/Decimal.h"

#include <functional>
#include <memory>

class QVTAccountsPackage;
class QVTBudgetItem;
class QVTBudgetItemController;
class QVTLineItem;

// The envelope editor without its window: the envelope is edited on a
// scratch-pad copy of the document and its settings are copied back only
// on Save (one undo step, "Budget Item Change"). The pop-ups are refilled
// whenever what the due choices follow (item period, frequency) changes.
class QVTBudgetItemEditorSession
{
public:
    // The document's envelope controller; it and its period controller must
    // outlive the session.
    // The copy is made on `scratchPad` when one is given (the editor
    // window's), else on a scratch pad of its own.
    explicit QVTBudgetItemEditorSession(QVTBudgetItemController &envelope,
                                        std::shared_ptr<QVTAccountsPackage> scratchPad = nullptr);
    ~QVTBudgetItemEditorSession();
    QVTBudgetItemEditorSession(const QVTBudgetItemEditorSession &) = delete;
    QVTBudgetItemEditorSession &operator=(const QVTBudgetItemEditorSession &) = delete;

    QVTBudgetItemController &budgetItem() const { return m_envelope; }
    QVTBudgetController &scratchPadBudgetController() { return *m_scratchController; }
    // Null when the scratch pad has no copy of the envelope.
    QVTBudgetItemController *scratchPadBudgetItemController();

    const QVTBudgetItemPopUps &popUps() const { return m_popUps; }
    // Told after the pop-ups were refilled.
    void setPopUpsChangedHandler(std::function<void()> handler) { m_popUpsChanged = std::move(handler); }
    QList<QVTLineItem *> lineItems();

    // Edits of the scratch-pad envelope, validated as the controls are.
    bool setPaymentAmount(const mirvo::Decimal &amount, mirvo::Error *error);
    bool setItemPeriod(qint64 period, mirvo::Error *error);
    bool setItemFrequency(qint64 frequency, mirvo::Error *error);
    void setPaymentIntervalDue(qint64 due);

    // Copies the settings onto the document's envelope; the caller refreshes
    // its envelopes and saves.
    bool save(mirvo::Error *error);

private:
    QVTBudgetItem *scratchItem();
    // Refills the pop-ups when the payment cycle changed, else follows the selections.
    void settingsChanged(bool cycleChanged);
    void refillPopUps();

    QVTBudgetItemController &m_envelope;
    // Saved onto the stored envelope: its controller may be replaced by a
    // refresh while the editor is open.
    QVTBudgetItem *m_documentItem = nullptr;
    std::shared_ptr<QVTAccountsPackage> m_scratchPad;
    std::unique_ptr<QVTBudgetController> m_scratchController;
    QVTBudgetItem *m_scratchItem = nullptr;
    QVTBudgetItemPopUps m_popUps;
    std::function<void()> m_popUpsChanged;
};
