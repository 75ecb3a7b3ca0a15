/*
 * Declares a step whose entries live in a settings controller, while the fields only show and edit
 * them. The controller comes into being when the assistant is about to load the view and the
 * widgets in loadView(), so the accessors return null before that.
 */
#pragma once

#include "QVTNewAccountAssistantViewController.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QVTNewAccountLoanSettingsController;

// The terms of a new loan: principal, rate, payments and interval, with
// the minimum payment worked out as they change.
class QVTNewAccountLoanSettingsViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    QVTNewAccountLoanSettingsViewController();
    // Defined in the .cpp because the unique_ptr member needs the complete controller type to
    // delete it.
    ~QVTNewAccountLoanSettingsViewController() override;

    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant) override;
    QVTNewAccountLoanSettingsController *controller() const { return m_controller.get(); }
    QLineEdit *loanBalanceField() const { return m_balance; }
    QLineEdit *interestRateField() const { return m_rate; }
    QLineEdit *paymentsField() const { return m_payments; }
    QLineEdit *minPaymentField() const { return m_minPayment; }
    QComboBox *intervalPopup() const { return m_interval; }
    // Does nothing without a controller; if the controller refuses the terms, a warning is shown
    // and the step stays.
    void next();

protected:
    void loadView(QWidget *view) override;

private:
    void controlTextDidChange(int tag, const QString &text);
    // Copies the controller's minimum payment into the field; called after each change to another
    // term.
    void showMinimumPayment();

    std::unique_ptr<QVTNewAccountLoanSettingsController> m_controller;
    QLineEdit *m_balance = nullptr;
    QLineEdit *m_rate = nullptr;
    QLineEdit *m_payments = nullptr;
    QLineEdit *m_minPayment = nullptr;
    QComboBox *m_interval = nullptr;
    QPushButton *m_forward = nullptr;
};
