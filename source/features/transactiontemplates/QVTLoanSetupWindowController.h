#pragma once

#include "QVTSheetController.h"

#include "QVTLoanSetup.h"

#include "controls/QVTDateTextField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>

#include <functional>
#include <memory>

class QVTAccountsPackage;
class QVTLoanPayoffTableModel;

// The loan setup sheet: a new or existing loan's terms, its balance and
// scheduled payment, the next payment's split and the payoff preview, and
// the rate-adjustment sheet for variable-rate loans. Every edit stays in the
// session's scratch pad until OK; a field whose text is refused is marked
// and keeps OK from closing the sheet.
class QVTLoanSetupWindowController : public QVTSheetController
{
    Q_OBJECT

public:
    // Told when the sheet has ended: the document's terms, or none when
    // cancelled (and for a cancelled new loan).
    using Delegate = std::function<void(QVTLoanSetupWindowController *controller, QVTLoanDetails *terms)>;

    explicit QVTLoanSetupWindowController(QVTAccountsPackage *accountsPackage, QWidget *parent = nullptr);
    ~QVTLoanSetupWindowController() override;

    bool beginSheetForLoan(QWidget *window, QVTLoanDetails *terms, Delegate delegate, mirvo::Error *error);
    bool beginSheetForNewLoan(QWidget *window, QVTPrimaryAccount *account, Delegate delegate, mirvo::Error *error);

    QVTLoanSetup &setup() { return *m_setup; }
    void setToday(const QDateTime &today) { m_setup->setToday(today); }

    // Actions.
    void ok();
    void cancel();
    void triggerPayoffRecalc();
    void showVariableRateAdjustmentWindow();
    void endSheet(int tag) override;

    QLineEdit *field(QVTLoanSetup::Field field) const;
    QComboBox *intervalPopUp() const { return m_interval; }
    QTableView *payoffTable() const { return m_table; }
    QLabel *nextPaymentLabel() const { return m_next; }
    QLabel *calculationErrorLabel() const { return m_calculationError; }
    QDialog *variableRateAdjustmentWindow() const { return m_rateWindow; }
    QVTDateTextField *nextPaymentDateField() const { return m_nextDate; }
    QCheckBox *compoundSemiAnnuallyBox() const { return m_semiAnnual; }
    QCheckBox *variableRateLoanBox() const { return m_variableRateLoan; }
    QTableWidget *additionalPaymentsTable() const { return m_additionalPayments; }
    QLabel *totalPaymentLabel() const { return m_total; }

    // The additional payments' buttons.
    void addAdditionalPayment();
    void removeAdditionalPayment();

protected:
    void loadSheetContents() override;

private:
    static constexpr int kMinimumTableWidth = 340;
    void keepRoomForAmounts();
    bool begin(QWidget *window, Delegate delegate);
    void fillFields();
    void fieldEdited(QVTLoanSetup::Field field);
    void showRefusal(QVTLoanSetup::Field field, const mirvo::Error &error);
    void commitVariableRateSheet();
    void nextPaymentDateEdited(bool fromTypedText);
    void fillAdditionalPayments();
    void additionalPaymentEdited(int row);
    void showTotal();

    QVTAccountsPackage *m_package = nullptr;
    std::unique_ptr<QVTLoanSetup> m_setup;
    Delegate m_delegate;
    QPointer<QLineEdit> m_lender, m_rate, m_payment, m_term, m_balance, m_additionalPrincipal;
    QPointer<QComboBox> m_interval, m_interestCategory, m_payFrom;
    QPointer<QLabel> m_next, m_calculationError;
    QPointer<QTableView> m_table;
    QVTLoanPayoffTableModel *m_model = nullptr;
    QPointer<QDialog> m_rateWindow;
    QPointer<QLineEdit> m_variableRate, m_variablePayment;
    QPointer<QVTDateTextField> m_nextDate;
    QPointer<QCheckBox> m_semiAnnual, m_variableRateLoan;
    QPointer<QTableWidget> m_additionalPayments;
    QPointer<QLabel> m_total;
};
