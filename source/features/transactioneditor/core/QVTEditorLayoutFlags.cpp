/*
 * Works out four layout choices from a line item and pushes them into the layout helper.
 * forLineItem reads the model into a plain value, and applyTo is the step that writes. Whether
 * something changed is judged by what the helper reports before and after the setters, not by
 * comparing the flags themselves.
 */
#include "QVTEditorLayoutFlags.h"

#include "QVTEditorDistributionChoice.h"

#include "QVTLineItemLayoutStyle.h"
#include "QVTTransactionEditorLayoutHelper.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "defaults/UserDefaults.h"

#include <tuple>

namespace {

// What the helper shows of the four flags.
auto shownFlags(const QVTTransactionEditorLayoutHelper &helper)
{
    // The tuple holds copies, so the one taken before the setters keeps the old state for the
    // comparison.
    return std::make_tuple(helper.editorLayoutStyle(), helper.showDistributionControlls(), helper.showSecurityIncome(),
                           helper.showCurrencyControlls());
}

} // namespace

QVTEditorLayoutFlags QVTEditorLayoutFlags::forLineItem(const QVTLineItem &lineItem)
{
    QVTEditorLayoutFlags flags;
    const QVTTransaction *transaction = lineItem.transaction();
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    flags.editorLayoutStyle = QVTLineItemLayout::transactionEditorLayoutStyle(lineItem);
    flags.showDistributionControlls =
        QVTEditorDistributionChoice::distributionPopUpContents(lineItem).items.size() >= 2 && lineItem.security();
    flags.showSecurityIncome = type && type->securityIncomeType() != 0;
    QVTAccountsPackage *package = lineItem.accountsPackage();
    // A missing type does not hide these controls: no type and two active currencies give true,
    // while a missing package or a single currency gives false.
    flags.showCurrencyControlls =
        !(type && type->securityRequired()) && package && package->orderedActiveCurrencies().size() > 1;
    return flags;
}

bool QVTEditorLayoutFlags::applyTo(QVTTransactionEditorLayoutHelper &helper) const
{
    const auto before = shownFlags(helper);
    if (helper.editorLayoutStyle() != editorLayoutStyle)
        helper.setEditorLayoutStyle(editorLayoutStyle);
    helper.setShowDistributionControlls(showDistributionControlls);
    helper.setShowSecurityIncome(showSecurityIncome);
    helper.setShowCurrencyControlls(showCurrencyControlls);
    return shownFlags(helper) != before;
}

namespace QVTEditorLayoutPreferences {

bool showTransactionIcons(const mirvo::UserDefaults &defaults)
{
    return !defaults.boolForKey(QString::fromLatin1(kQVTRegisterImageColumnHiddenPrefKey));
}

} // namespace QVTEditorLayoutPreferences
