#pragma once

#include "QVTNewBudgetItemSession.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The new envelope sheet: what to budget, chosen from what has no envelope,
// its amount and schedule; Save makes it in the document.
class QVTNewBudgetItemWindowController : public QDialog
{
    Q_OBJECT

public:
    explicit QVTNewBudgetItemWindowController(QVTBudgetController &controller, QWidget *parent = nullptr);

    QVTNewBudgetItemSession &session() { return m_session; }
    QComboBox *categorySelectionPopUp() const { return m_category; }
    QComboBox *frequencyPopUpButton() const { return m_frequency; }
    QComboBox *intervalPopUpButton() const { return m_interval; }
    QLineEdit *amountTextField() const { return m_amount; }
    QComboBox *periodPopUpButton() const { return m_period; }
    // Income or expense; only a source account's envelope may switch.
    QRadioButton *incomeRadioButton() const { return m_income; }
    QRadioButton *expenseRadioButton() const { return m_expense; }
    QString errorText() const;

    void save();

Q_SIGNALS:
    // The envelope made, or null after Cancel or without a choice.
    void didFinishWithBudgetItem(QVTBudgetItem *item);

private:
    void choose(int index);
    void refillPopUps();
    // Shows the prepared envelope's settings; every control is off without one.
    void showPreparedEnvelope();
    bool takeAmount(mirvo::Error *error);

    QVTNewBudgetItemSession m_session;
    QComboBox *m_category = nullptr;
    QLineEdit *m_amount = nullptr;
    QComboBox *m_period = nullptr;
    QComboBox *m_frequency = nullptr;
    QComboBox *m_interval = nullptr;
    QRadioButton *m_income = nullptr;
    QRadioButton *m_expense = nullptr;
    QLabel *m_error = nullptr;
};
