#pragma once

#include "QVTNewStatementAttributes.h"

#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

class QVTFNumberFormatter;
class QVTPrimaryAccount;
class QVTStatement;

namespace mirvo {
class UserDefaults;
}

// The sheet that makes a bank statement for a source account: it proposes
// the period after the account's last statement and its balances, lets the
// user change the two dates and the two balances, and on OK inserts the
// statement and attaches the line items of the period that the user default
// "PopulateNewStatementOption" asks for. Nothing is saved: the caller saves.
class QVTNewStatementWindowController : public QDialog
{
    Q_OBJECT

public:
    // Told once when the sheet ends: the created statement, null after Cancel.
    using DidEnd = std::function<void(QVTNewStatementWindowController *controller, QVTStatement *statement)>;

    // The proposal is made at `now` in the account's package calendar.
    explicit QVTNewStatementWindowController(QVTPrimaryAccount *account,
                                             const QDateTime &now = QDateTime::currentDateTimeUtc());
    ~QVTNewStatementWindowController() override;

    QVTPrimaryAccount *primaryAccount() const { return m_attributes.primaryAccount(); }
    QDateTime startDate() const { return m_attributes.startDate(); }
    void setStartDate(const QDateTime &date);
    QDateTime endDate() const { return m_attributes.endDate(); }
    void setEndDate(const QDateTime &date);
    std::optional<mirvo::Decimal> startBalance() const { return m_attributes.startBalance(); }
    void setStartBalance(const std::optional<mirvo::Decimal> &balance);
    std::optional<mirvo::Decimal> endBalance() const { return m_attributes.endBalance(); }
    void setEndBalance(const std::optional<mirvo::Decimal> &balance);
    QVTStatement *createdStatement() const { return m_createdStatement; }

    // The defaults the populate option is read from; the standard ones
    // when none are set. Not owned.
    void setUserDefaults(mirvo::UserDefaults *defaults) { m_defaults = defaults; }

    // Window-modal on the window (application-modal without one).
    void beginSheetModalForWindow(QWidget *window, DidEnd didEnd);
    // Takes the fields; a field whose text its formatter refuses keeps the
    // sheet open. Otherwise creates the statement and ends the sheet.
    void ok();
    // Ends the sheet; nothing is created.
    void cancel();
    // Inserts the statement from the values as they stand.
    QVTStatement *createStatement();

    // The sheet's controls, for tests.
    QDateEdit *startDateControl() const { return m_startDateControl; }
    QDateEdit *endDateControl() const { return m_endDateControl; }
    QLineEdit *startBalanceField() const { return m_startBalanceField; }
    QLineEdit *endBalanceField() const { return m_endBalanceField; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void reject() override; // Escape cancels

private:
    void loadWindow();
    void showValues();
    bool takeFieldValues();
    void endSheet(int returnCode);
    const QVTFNumberFormatter *currencyFormatter() const;
    QDate dayOf(const QDateTime &date) const;
    QDateTime midnightOf(const QDate &day) const;

    QVTNewStatementAttributes m_attributes;
    QVTStatement *m_createdStatement = nullptr;
    mirvo::UserDefaults *m_defaults = nullptr;
    DidEnd m_didEnd;
    QPointer<QDateEdit> m_startDateControl;
    QPointer<QDateEdit> m_endDateControl;
    QPointer<QLineEdit> m_startBalanceField;
    QPointer<QLineEdit> m_endBalanceField;
    QPointer<QPushButton> m_okButton;
    QPointer<QPushButton> m_cancelButton;
};
