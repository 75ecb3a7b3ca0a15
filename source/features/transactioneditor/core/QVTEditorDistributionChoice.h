#pragma once

#include "QVTEditorFieldFixUp.h"
#include "QVTEditorPopUpContents.h"

#include "core/Error.h"

class QVTLineItem;

// Where the money of a security transaction goes; the numbers are stored.
enum QVTSecurityDistribution : int {
    QVTSecurityDistributionCash = 1,
    QVTSecurityDistributionTransfer = 2,
    QVTSecurityDistributionReinvest = 3,
};

namespace QVTEditorDistributionChoice {

// The distribution pop-up, in this order: "Cash" (tag 1) for a type with a
// cash value, "Transfer" (tag 2) for a type that can transfer, "Reinvest"
// (tag 3) for one that can reinvest; the line item's distribution selected.
// Empty without a type.
QVTEditorPopUpContents distributionPopUpContents(const QVTLineItem &lineItem);

// Gives the line item being edited the chosen distribution, then clears
// what the type no longer allows with it. A tag the pop-up does not offer
// is refused with an error and changes nothing.
bool applyDistribution(QVTLineItem &editorItem, int tag, QVTEditorFieldFixUpResult *fixUp, mirvo::Error *error);

} // namespace QVTEditorDistributionChoice
