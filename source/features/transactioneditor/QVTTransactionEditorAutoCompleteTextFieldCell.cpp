/*
 * Lends completing fields the plain cell's static drawing and tool tip helpers, while completion
 * itself stays with the base class.
 */
#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"

#include "QVTTransactionEditorTextFieldCell.h"

QVTTransactionEditorAutoCompleteTextFieldCell::QVTTransactionEditorAutoCompleteTextFieldCell(QWidget *parent)
    : QVTAutoCompleteTextView(parent)
{
}

void QVTTransactionEditorAutoCompleteTextFieldCell::paintEvent(QPaintEvent *event)
{
    // The base class paints only an enabled field for which paintCutText returns false.
    if (!isEnabled())
        QVTTransactionEditorTextFieldCell::paintDisabledText(*this);
    else if (!QVTTransactionEditorTextFieldCell::paintCutText(*this))
        QVTAutoCompleteTextView::paintEvent(event);
}

bool QVTTransactionEditorAutoCompleteTextFieldCell::event(QEvent *event)
{
    // An event the helper reports as handled never reaches the base class.
    return QVTTransactionEditorTextFieldCell::showCutTextInToolTip(*this, event) || QVTAutoCompleteTextView::event(event);
}
