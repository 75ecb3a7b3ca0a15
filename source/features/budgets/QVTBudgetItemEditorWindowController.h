#pragma once

#include "QVTBudgetItemEditorSession.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// The envelope editor: amount, period, frequency and due interval of one
// envelope, edited on a scratch pad and copied into the document on Save.
class QVTBudgetItemEditorWindowController : public QDialog
{
    Q_OBJECT

public:
    explicit QVTBudgetItemEditorWindowController(QVTBudgetItemController &envelope, QWidget *parent = nullptr);

    QVTBudgetItemEditorSession &session() { return m_session; }
    QComboBox *periodPopUpButton() const { return m_period; }
    QComboBox *frequencyPopUpButton() const { return m_frequency; }
    QComboBox *intervalPopUpButton() const { return m_interval; }
    QLineEdit *amountTextField() const { return m_amount; }
    QListWidget *lineItemsList() const { return m_lineItems; }

    void save();

Q_SIGNALS:
    void didCommitChanges(bool committed);

private:
    void refillControls();
    void showError(const mirvo::Error &error);

    QVTBudgetItemEditorSession m_session;
    QLineEdit *m_amount = nullptr;
    QComboBox *m_period = nullptr;
    QComboBox *m_frequency = nullptr;
    QComboBox *m_interval = nullptr;
    QListWidget *m_lineItems = nullptr;
    QLabel *m_error = nullptr;
};
