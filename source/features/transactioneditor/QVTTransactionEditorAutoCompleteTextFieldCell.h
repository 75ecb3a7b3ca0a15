#pragma once

#include "completion/QVTAutoCompleteTextView.h"

// A completing text field of the in-place editor (payee, category,
// security symbol). It completes as the UI kit's field does; its drawing
// is the editor's own, as for the plain fields: plain text while disabled,
// a long name cut with an ellipsis and whole in its tool tip while shown.
class QVTTransactionEditorAutoCompleteTextFieldCell : public QVTAutoCompleteTextView
{
    Q_OBJECT

public:
    explicit QVTTransactionEditorAutoCompleteTextFieldCell(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};
