/*
 * Declares a step that is given the loan terms at construction and holds them until the assistant
 * loads it, when they go into the controller that does the work. The widgets belong to the view;
 * the pointers to them are null until loadView() has run.
 */
#pragma once

#include "QVTNewAccountAssistantViewController.h"

#include "decimal/Decimal.h"

#include <memory>

class QComboBox;
class QLabel;
class QLoanDetails;
class QVTLoanDetails;
class QVTNewAccountLoanScheduledPaymentController;

// The scheduled payment of a new loan from another account, with its
// first payment split into interest and principal.
class QVTNewAccountLoanScheduledPaymentViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    // The details pointer is stored as it is and not deleted here, so the caller must keep the
    // object alive while the step uses it. The principal is copied.
    QVTNewAccountLoanScheduledPaymentViewController(QVTLoanDetails *scratchPadLoanDetails,
                                                    const mirvo::Decimal &remainingPrinciple, qint32 paymentInterval);
    ~QVTNewAccountLoanScheduledPaymentViewController() override;

    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant) override;
    // Null until assistantWindowControllerWillLoadView() has run with set-up info available.
    QVTNewAccountLoanScheduledPaymentController *controller() const { return m_controller.get(); }
    QComboBox *payingAccountPopup() const { return m_payFrom; }
    void next();
    void skip();

protected:
    void loadView(QWidget *view) override;

private:
    void refresh();

    QVTLoanDetails *m_scratchTerms;
    mirvo::Decimal m_remainingPrinciple;
    qint32 m_paymentInterval;
    std::unique_ptr<QVTNewAccountLoanScheduledPaymentController> m_controller;
    QComboBox *m_payFrom = nullptr;
    QLabel *m_split = nullptr;
};
