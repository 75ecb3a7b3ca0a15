/*
 * Declares the assistant step that takes purchases for unexplained positions, keeping the form's
 * widgets here and the decisions in a separate controller.
 */
#pragma once

#include "QVTNewAccountAssistantViewController.h"

#include <memory>

class QVTDateTextField;
class QLabel;
class QLineEdit;
class QVTNewAccountCostBasisController;

// The purchases that explain each unexplained position, one position after
// another; Skip leaves one unexplained.
class QVTNewAccountEnterCostBasisViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    QVTNewAccountEnterCostBasisViewController();
    // Defined in the source file, where the controller's type is complete; the unique_ptr could
    // not delete a type that is only forward declared.
    ~QVTNewAccountEnterCostBasisViewController() override;

    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant) override;
    // Null until the step loads, and afterwards too when the assistant has no setup info.
    QVTNewAccountCostBasisController *controller() const { return m_controller.get(); }
    // This field and the three below are null until loadView() has built the form.
    QLineEdit *sharesField() const { return m_shares; }
    QLineEdit *sharesPriceField() const { return m_price; }
    QLineEdit *commissionField() const { return m_commission; }
    QVTDateTextField *dateField() const { return m_date; }
    void commitCostBasisInfo();
    void skip();

protected:
    void loadView(QWidget *view) override;

private:
    void showCurrentPosition();
    void controlTextDidChange(int tag, const QString &text);
    void finish();

    std::unique_ptr<QVTNewAccountCostBasisController> m_controller;
    QLabel *m_position = nullptr;
    QVTDateTextField *m_date = nullptr;
    QLineEdit *m_shares = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_commission = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_skip = nullptr;
};
