#pragma once

#include "QVTNewAccountAssistantViewController.h"

class QLineEdit;

// The interest rate of a credit card or a line of credit.
class QVTNewAccountSetInterestRateViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    using QVTNewAccountAssistantViewController::QVTNewAccountAssistantViewController;

    QString explanationText() const;
    QLineEdit *rateField() const { return m_rate; }
    void next();

protected:
    void loadView(QWidget *view) override;

private:
    QLineEdit *m_rate = nullptr;
};
