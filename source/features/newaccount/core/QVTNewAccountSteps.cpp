/*
 * Gives each assistant step the fixed name of its view controller class, and an empty string for
 * None.
 */
#include "QVTNewAccountSteps.h"

QString qvtNewAccountStepClassName(QVTNewAccountStep step)
{
    // Without a default label, compilers can warn when a new step is not handled here; the return
    // after the switch covers values outside the enumeration.
    switch (step) {
    case QVTNewAccountStep::None:
        return QString();
    case QVTNewAccountStep::OtherFISetup:
        return QStringLiteral("QVTNewAccountOtherFISetupViewController");
    case QVTNewAccountStep::OFXSetup:
        return QStringLiteral("QVTNewAccountOFXSetupViewController");
    case QVTNewAccountStep::WebImport:
        return QStringLiteral("QVTNewAccountWebImportViewController");
    case QVTNewAccountStep::SetBalance:
        return QStringLiteral("QVTNewAccountSetBalanceViewController");
    case QVTNewAccountStep::InsertLineItems:
        return QStringLiteral("QVTNewAccountInsertLineItemProgressViewController");
    case QVTNewAccountStep::AccountPicker:
        return QStringLiteral("QVTNewAccountOFXAccountPickerViewController");
    }
    return QString();
}
