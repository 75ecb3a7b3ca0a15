#pragma once

#include "QVTNewBudgetItemSession.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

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
    QCheckBox *expenseCheckBox() const { return m_expense; }

    void save();

Q_SIGNALS:
    // The envelope made, or null after Cancel or without a choice.
    void didFinishWithBudgetItem(QVTBudgetItem *item);

private:
    void choose(int index);
    void refillPopUps();

    QVTNewBudgetItemSession m_session;
    QComboBox *m_category = nullptr;
    QLineEdit *m_amount = nullptr;
    QComboBox *m_period = nullptr;
    QComboBox *m_frequency = nullptr;
    QComboBox *m_interval = nullptr;
    QCheckBox *m_expense = nullptr;
    QLabel *m_error = nullptr;
};
