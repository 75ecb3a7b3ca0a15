/*
 * Fills the currency pop-up and applies a choice made from it, both on the basis of the same list
 * of active currencies. applyCurrency finds the transaction, then the chosen currency's
 * counterpart in the line item's context, then checks that it is active. The write comes last, so
 * every refusal leaves the transaction as it was.
 */
#include "QVTEditorCurrencyChoice.h"

#include "QVTEditorFieldErrors.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

namespace {

QList<QVTCurrency *> activeCurrenciesOf(const QVTLineItem &lineItem)
{
    QList<QVTCurrency *> currencies;
    // The package's objects are typed as generic managed objects, hence the cast; those that are
    // not currencies drop out. An item without a package gives an empty list.
    if (QVTAccountsPackage *package = lineItem.accountsPackage())
        for (mirvo::ManagedObject *object : package->orderedActiveCurrencies())
            if (auto *currency = dynamic_cast<QVTCurrency *>(object))
                currencies.append(currency);
    return currencies;
}

} // namespace

namespace QVTEditorCurrencyChoice {

QVTEditorPopUpContents currencyPopUpContents(const QVTLineItem &lineItem)
{
    QVTEditorPopUpContents contents;
    const QVTTransaction *transaction = lineItem.transaction();
    const QVTCurrency *current = transaction ? transaction->currency() : nullptr;
    for (QVTCurrency *currency : activeCurrenciesOf(lineItem)) {
        const QString title = currency->codeAndSymbolDisplayName();
        if (title.isNull())
            continue;
        // Before the append, the size equals the index the new entry will get: with two entries
        // listed, the next is 2. If the transaction's currency is inactive or has no title,
        // selectedIndex keeps its default.
        if (currency == current)
            contents.selectedIndex = contents.items.size();
        contents.items.append({title, 0, currency});
    }
    return contents;
}

bool applyCurrency(QVTLineItem &editorItem, QVTCurrency *chosenCurrency, mirvo::Error *error)
{
    QVTTransaction *transaction = editorItem.transaction();
    if (!transaction) {
        mirvo::setError(error, qvtMakeEditorFieldError(QVTEditorFieldErrorNoTransaction));
        return false;
    }
    QVTAccountsPackage *package = editorItem.accountsPackage();
    QVTCurrency *currency = nullptr;
    // A currency of the item's own context is used directly; one from another context is exchanged
    // for its counterpart, so that the object stored below belongs with the transaction.
    if (chosenCurrency && chosenCurrency->managedObjectContext() == editorItem.managedObjectContext())
        currency = chosenCurrency;
    else if (chosenCurrency && package)
        currency = dynamic_cast<QVTCurrency *>(package->objectForForeignObject(chosenCurrency));
    if (!currency) {
        mirvo::setError(error, qvtMakeEditorFieldError(QVTEditorFieldErrorNoCounterpart));
        return false;
    }
    // contains() compares pointers, so this check has to follow the counterpart lookup; a foreign
    // pointer would not be found.
    if (!activeCurrenciesOf(editorItem).contains(currency)) {
        mirvo::setError(error, qvtMakeEditorFieldError(QVTEditorFieldErrorCurrencyNotActive));
        return false;
    }
    transaction->setCurrency(currency);
    return true;
}

} // namespace QVTEditorCurrencyChoice
