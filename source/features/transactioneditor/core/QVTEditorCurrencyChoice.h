#pragma once

#include "QVTEditorPopUpContents.h"

#include "core/Error.h"

class QVTCurrency;
class QVTLineItem;

namespace QVTEditorCurrencyChoice {

// The currency pop-up: the document's active currencies that have a code
// or symbol to show, the transaction's currency selected. The view also
// switches its amounts to the selected currency's formatter.
QVTEditorPopUpContents currencyPopUpContents(const QVTLineItem &lineItem);

// Gives the transaction of the line item being edited the chosen currency
// (a currency of any package of the document; its counterpart is used).
// A currency that is not one of the document's active ones is refused with
// an error and changes nothing.
bool applyCurrency(QVTLineItem &editorItem, QVTCurrency *chosenCurrency, mirvo::Error *error);

} // namespace QVTEditorCurrencyChoice
