#pragma once

#include "QVTNewAccountAssistantViewController.h"

class QPlainTextEdit;

// The positions the account's transactions do not explain: explain them
// now with their purchases, or later.
class QVTNewAccountStatusViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    using QVTNewAccountAssistantViewController::QVTNewAccountAssistantViewController;

    QString reportString() const;
    QPlainTextEdit *textView() const { return m_text; }
    void doItLater();
    // The report on the printer the person chooses.
    void print();
    void enterCostBasisInfo();

protected:
    void loadView(QWidget *view) override;

private:
    QPlainTextEdit *m_text = nullptr;
};
