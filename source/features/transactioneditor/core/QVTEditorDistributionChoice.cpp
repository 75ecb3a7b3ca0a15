/*
 * Offers the distributions a security transaction's type permits and writes the chosen one.
 * applyDistribution rebuilds the pop-up's own list to check the tag, so what is accepted always
 * matches what is offered. A successful write is followed at once by the field fix-up.
 */
#include "QVTEditorDistributionChoice.h"

#include "QVTEditorFieldErrors.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

namespace QVTEditorDistributionChoice {

QVTEditorPopUpContents distributionPopUpContents(const QVTLineItem &lineItem)
{
    QVTEditorPopUpContents contents;
    const QVTTransaction *transaction = lineItem.transaction();
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    if (!type)
        return contents;
    const auto add = [&contents](const char *title, int tag) {
        contents.items.append({qvtLocalizedString(QString::fromLatin1(title)), tag, nullptr});
    };
    if (!type->noSecurityCashValue())
        add("Cash", QVTSecurityDistributionCash);
    if (type->canTransferSecurityValue())
        add("Transfer", QVTSecurityDistributionTransfer);
    if (type->canReinvestSecurityValue())
        add("Reinvest", QVTSecurityDistributionReinvest);
    // The index is searched for because positions depend on the type: without Cash, but with
    // Transfer and Reinvest, tag 3 sits at index 1. A stored distribution that is not offered
    // leaves selectedIndex at its default.
    const int current = lineItem.securityDistribution();
    for (qsizetype i = 0; i < contents.items.size(); ++i)
        if (contents.items[i].tag == current)
            contents.selectedIndex = i;
    return contents;
}

bool applyDistribution(QVTLineItem &editorItem, int tag, QVTEditorFieldFixUpResult *fixUp, mirvo::Error *error)
{
    if (!editorItem.transaction()) {
        mirvo::setError(error, qvtMakeEditorFieldError(QVTEditorFieldErrorNoTransaction));
        return false;
    }
    // A transaction without a type offers an empty list, so any tag is refused.
    bool offered = false;
    for (const QVTEditorPopUpItem &item : distributionPopUpContents(editorItem).items)
        offered = offered || item.tag == tag;
    if (!offered) {
        mirvo::setError(error, qvtMakeEditorFieldError(QVTEditorFieldErrorDistributionNotOffered));
        return false;
    }
    editorItem.setSecurityDistribution(tag);
    // The fix-up reads the line item, so the distribution has to be set first. It runs even when
    // fixUp is null; only the report is optional.
    const QVTEditorFieldFixUpResult result = QVTEditorFieldFixUp::fixUpFields(editorItem);
    if (fixUp)
        *fixUp = result;
    return true;
}

} // namespace QVTEditorDistributionChoice
