/*
 * Declares the step that reads an opening balance, with options that set the starting date and
 * whether the date field and the Back button appear.
 */
#pragma once

#include "QVTNewAccountAssistantViewController.h"

class QVTDateTextField;
class QLineEdit;

// The balance the new account must show, and its date when asked for.
class QVTNewAccountSetBalanceViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    explicit QVTNewAccountSetBalanceViewController(const QVTNewAccountSetBalanceOptions &options = {},
                                                   QObject *parent = nullptr);

    QLineEdit *balanceTextField() const { return m_balance; }
    QVTDateTextField *dateField() const { return m_date; }
    // Returns false while the balance text cannot be read as an amount; blank text is accepted.
    bool commitEditing() override;
    void next();

protected:
    void loadView(QWidget *view) override;

private:
    // Read in loadView to build the form and again in next, where showDateField decides whether a
    // date is stored.
    QVTNewAccountSetBalanceOptions m_options;
    QLineEdit *m_balance = nullptr;
    QVTDateTextField *m_date = nullptr;
};
