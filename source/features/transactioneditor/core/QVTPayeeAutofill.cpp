/*
 * Fills the transaction being edited from a memorized payee, or takes its untouched fields back
 * when none applies. autofillWithPayeeName looks the template up, tests it and then follows one of
 * these two paths, each of which puts its writes between the start and end of an editing session
 * on the transaction. The edited flags guard the writes field by field, and the outcome tells the
 * caller which tints to set or that they go.
 */
#include "QVTPayeeAutofill.h"

#include "QVTLineItemFeatureDisplay.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

using namespace mirvo;

namespace {

QString fullNameOf(const QVTLineItemTemplate &line)
{
    const QVTAccount *account = line.account();
    return account ? account->fullName() : QString();
}

} // namespace

// The line items are held as plain pointers and not owned, so they must stay alive as long as this
// object is used.
QVTPayeeAutofill::QVTPayeeAutofill(QVTLineItem *editorItem, QVTLineItem *originalItem, ErrorPresenter presentError)
    : m_editorItem(editorItem)
    , m_originalItem(originalItem)
    , m_presentError(std::move(presentError))
{
}

QVTAutofillOutcome QVTPayeeAutofill::autofillWithPayeeName(const QString &payee, bool editingNewTransaction,
                                                           const QVTEditorEditedFields &edited) const
{
    QVTAutofillOutcome outcome;
    // The private methods use the editor item and its transaction without testing them, and rely
    // on this guard.
    if (!m_editorItem || !m_editorItem->transaction()) {
        outcome.tintsCleared = true;
        return outcome;
    }
    const QVTTransactionTemplate *memorized = memorizedPayee(payee);
    if (applies(memorized, editingNewTransaction)) {
        outcome.tintedFields = apply(*memorized, edited);
    } else {
        takeBack(edited);
        outcome.tintsCleared = true;
    }
    return outcome;
}

QVTTransactionTemplate *QVTPayeeAutofill::memorizedPayee(const QString &payee) const
{
    QVTAccountsPackage *package = m_editorItem->accountsPackage();
    auto *templates = package ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package) : nullptr;
    if (!templates)
        return nullptr;
    const QList<QVTTransactionTemplate *> found = templates->transactionTemplatesForPayee(payee, true);
    if (found.isEmpty())
        return nullptr;
    // The first of several matches wins. It is exchanged for the editor package's own object, so
    // that the type and accounts read from it fit the copy; a null result counts as no memorized
    // payee.
    return dynamic_cast<QVTTransactionTemplate *>(package->objectForForeignObject(found.first()));
}

// A memorized transfer seen from its other account is not applied there.
bool QVTPayeeAutofill::applies(const QVTTransactionTemplate *memorized, bool editingNewTransaction) const
{
    // An existing transaction fails here whatever the payee, which sends the caller to takeBack.
    if (!memorized || !editingNewTransaction)
        return false;
    const QVTAccount *account = m_editorItem->account();
    const QString accountID = account ? account->uniqueID() : QString();
    // An account without an ID skips the comparison, as an empty ID would match template lines
    // that have none either.
    for (const QVTLineItemTemplate *line : memorized->orderedLineItems())
        if (!accountID.isEmpty() && line->accountID() == accountID)
            return false;
    return true;
}

QVTAutofillFields QVTPayeeAutofill::apply(const QVTTransactionTemplate &memorized, const QVTEditorEditedFields &edited) const
{
    QVTAutofillFields tinted = QVTAutofillField::Payee;
    QVTTransaction *transaction = m_editorItem->transaction();
    const QList<QVTLineItemTemplate *> lines = memorized.orderedLineItems();
    // Stays null when the user typed the amount or the template brings one other than zero; ending
    // the session then gets no line to fix up.
    QVTLineItem *fixUpLineItem = nullptr;
    transaction->beginEditing();

    if (!edited.details) {
        // Surplus split lines go from the front: with three splits and one template line, the
        // first two are deleted and the third is reused below. The list is a local copy, so its
        // indexes hold while lines are deleted.
        const QList<QVTLineItem *> splits = m_editorItem->orderedSiblingLineItems();
        if (splits.size() >= lines.size())
            for (qsizetype i = 0; i < splits.size() - lines.size(); ++i)
                deleteLineItem(splits[i]);
    }

    QVTTransactionType *type = memorized.transactionType();
    if (!edited.transactionType && type)
        transaction->setTransactionType(type);

    if (!edited.transactionNumber) {
        if (type && type->transactionNumberRequired()) {
            // A number the transaction already has is kept, so running autofill again does not use
            // up another one.
            if (!transaction->checkNumber())
                if (auto *account = dynamic_cast<QVTPrimaryAccount *>(m_editorItem->account()))
                    transaction->setCheckNumber(account->nextTransactionNumber());
        } else {
            transaction->setCheckNumber(std::nullopt);
        }
        // The field is tinted whether the number was filled in, kept or cleared.
        tinted |= QVTAutofillField::TransactionNumber;
    }

    if (!edited.amount) {
        const std::optional<Decimal> amount = memorized.amount();
        m_editorItem->setTransactionAmount(amount);
        tinted |= QVTAutofillField::Debit | QVTAutofillField::Credit;
        // Without an amount of its own the register line takes what the splits leave.
        if (!amount || amount->isZero()) {
            fixUpLineItem = m_editorItem;
            transaction->clearEditingHistory();
        }
    }

    // Only a template with a single line has one category to show in the register line; with more,
    // the names go to the split lines.
    if (!edited.category && !edited.details && lines.size() == 1) {
        QVTLineItemFeatureDisplay::setFullyQualifiedCategoryDisplayName(*m_editorItem, fullNameOf(*lines.first()));
        tinted |= QVTAutofillField::Category;
    }

    if (!edited.details && !edited.category) {
        // Listed again because the earlier list may still hold deleted lines. With one split and
        // three template lines, the first template line reuses the split and the other two each
        // get a new one.
        const QList<QVTLineItem *> splits = m_editorItem->orderedSiblingLineItems();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVTLineItem *split = i < splits.size() ? splits[i] : transaction->insertNewLineItem();
            if (!split)
                continue;
            QVTLineItemFeatureDisplay::setFullyQualifiedAccountDisplayName(*split, fullNameOf(*lines[i]));
            split->setTransactionAmount(lines[i]->transactionAmount());
        }
        // The split amounts would otherwise win the balancing over the
        // amount the user typed: the register line is fixed last.
        if (edited.amount)
            m_editorItem->setTransactionAmount(m_editorItem->transactionAmount());
        tinted |= QVTAutofillField::Details;
    }

    // No path returns between beginEditing and this call, and a new early return would leave the
    // session open.
    transaction->endEditingWithFixupLineItem(fixUpLineItem);
    return tinted;
}

void QVTPayeeAutofill::takeBack(const QVTEditorEditedFields &edited) const
{
    QVTTransaction *transaction = m_editorItem->transaction();
    QVTAccountsPackage *package = m_editorItem->accountsPackage();
    transaction->beginEditing();

    const QVTTransaction *original = m_originalItem ? m_originalItem->transaction() : nullptr;
    if (original && package) {
        // The original's type is exchanged for the editor package's object first, since the
        // comparison below is by pointer.
        auto *type = dynamic_cast<QVTTransactionType *>(package->objectForForeignObject(original->transactionType()));
        if (type != transaction->transactionType() && !edited.transactionType) {
            transaction->setTransactionType(type);
            // The number is cleared only together with a change of type; when the type already
            // matches, the number stays.
            if ((!type || !type->transactionNumberRequired()) && !edited.transactionNumber)
                transaction->setCheckNumber(std::nullopt);
        }
    }

    if (m_originalItem && !edited.details) {
        const QList<QVTLineItem *> splits = m_editorItem->orderedSiblingLineItems();
        // The copy must have more split lines than the original, so the list is not empty and
        // last() is valid. With three against one, the first two are deleted and the third is kept
        // but loses its account and amount.
        if (m_originalItem->orderedSiblingLineItems().size() < splits.size()) {
            for (qsizetype i = 0; i + 1 < splits.size(); ++i)
                deleteLineItem(splits[i]);
            QVTLineItemFeatureDisplay::setFullyQualifiedAccountDisplayName(*splits.last(), QString());
            splits.last()->setTransactionAmount(std::nullopt);
        }
    }

    if (m_originalItem && !edited.amount)
        m_editorItem->setTransactionAmount(m_originalItem->transactionAmount());

    if (m_originalItem && !edited.category)
        QVTLineItemFeatureDisplay::setFullyQualifiedCategoryDisplayName(
            *m_editorItem, QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(*m_originalItem));

    transaction->endEditing();
}

void QVTPayeeAutofill::deleteLineItem(QVTLineItem *lineItem) const
{
    Error error;
    // A failed deletion does not stop the caller's loop; the line stays and the error goes to the
    // presenter. The presenter is tested because calling an empty std::function throws.
    if (!lineItem->transaction()->deleteLineItem(lineItem, &error) && m_presentError)
        m_presentError(error);
}
