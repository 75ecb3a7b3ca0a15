#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"

#include "QVTTransactionEditorTextFieldCell.h"

QVTTransactionEditorAutoCompleteTextFieldCell::QVTTransactionEditorAutoCompleteTextFieldCell(QWidget *parent)
    : QVTAutoCompleteTextView(parent)
{
}

void QVTTransactionEditorAutoCompleteTextFieldCell::paintEvent(QPaintEvent *event)
{
    if (isEnabled()) {
        QVTAutoCompleteTextView::paintEvent(event);
        return;
    }
    QVTTransactionEditorTextFieldCell::paintDisabledText(*this);
}
