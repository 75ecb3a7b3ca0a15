/*
 * Turns the layout helper's frames into one struct of control positions and forwards drags of the
 * splits area to the helper. It keeps no state: a drag changes the helper, and placeControls must
 * be called again to get the new frames.
 */
#include "QVTTransactionTemplateEditorControlPlacement.h"

#include "QVTTransactionTemplateEditorLayoutHelper.h"

namespace QVTTransactionTemplateEditorControlPlacement {

QVTTransactionTemplateEditorControlFrames placeControls(const QVTTransactionTemplateEditorLayoutHelper &helper,
                                                        double importRulesButtonWidth)
{
    QVTTransactionTemplateEditorControlFrames c;
    const QRectF payee = helper.payeeFrame();
    // A payee frame at x 100, 300 wide, with a button of 24 gives a field 274 wide ending at 374
    // and a button from 376 to 400.
    c.payeeField = QRectF(payee.x(), payee.y(), payee.width() - importRulesButtonWidth - 2, payee.height());
    c.importRulesButton = QRectF(c.payeeField.right() + 2, payee.y(), importRulesButtonWidth, payee.height());
    c.categoryField = helper.categoryFrame();
    c.memoField = helper.memoFrame();
    c.debitAmountField = helper.debitFrame();
    c.creditAmountField = helper.creditFrame();
    c.accountField = helper.accountFrame();
    c.detailsFrameView = helper.lineItemTableFrame();
    c.addDetailButton = helper.addLineItemButtonFrame();
    c.removeDetailButton = helper.removeLineItemButtonFrame();
    // The helper's picture frame of 46 by 46 becomes 38 by 38.
    c.imageView = helper.imageFrame().adjusted(4, 4, -4, -4);
    c.scheduleButton = helper.dateFrame();
    c.detailsDisclosureButton = helper.lineItemsDisclosureFrame();
    c.transactionTypePopUp = helper.transactionTypeFrame();
    c.saveButton = helper.commitButtonFrame();
    c.revertButton = helper.revertButtonFrame();
    c.adjustDetailsView = helper.adjustDetailsViewFrame();
    c.buttonsShown = helper.showEditingControlls();
    c.detailsShown = helper.showDetails();
    return c;
}

int resizeAnimationMilliseconds(bool controlHeld)
{
    return controlHeld ? kSlowResizeAnimationMilliseconds : kResizeAnimationMilliseconds;
}

void dragSplitsArea(QVTTransactionTemplateEditorLayoutHelper &helper, double dy)
{
    // The setter stops at 0 and keeps no deficit: from an extra height of 10, a drag of -25 gives
    // 0, and a following drag of 5 gives 5.
    helper.setLineItemTableExtraHeight(helper.lineItemTableExtraHeight() + dy);
}

} // namespace QVTTransactionTemplateEditorControlPlacement
