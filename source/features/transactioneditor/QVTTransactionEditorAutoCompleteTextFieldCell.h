#pragma once

#include "completion/QVTAutoCompleteTextView.h"

// A completing text field of the in-place editor (payee, category,
// security symbol). It completes as the UI kit's field does; only its
// drawing while disabled is the editor's own, as for the plain fields.
class QVTTransactionEditorAutoCompleteTextFieldCell : public QVTAutoCompleteTextView
{
    Q_OBJECT

public:
    explicit QVTTransactionEditorAutoCompleteTextFieldCell(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
