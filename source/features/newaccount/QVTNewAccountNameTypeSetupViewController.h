#pragma once

#include "QVTNewAccountAssistantViewController.h"

class QComboBox;
class QLineEdit;

// The first step: the new account's name, type and currency, made in the
// scratch package; its type chooses the next step.
class QVTNewAccountNameTypeSetupViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    using QVTNewAccountAssistantViewController::QVTNewAccountAssistantViewController;

    QLineEdit *nameField() const { return m_name; }
    QComboBox *accountTypePopup() const { return m_type; }
    QComboBox *currencyPopup() const { return m_currency; }
    bool canGoForward() const;
    void next();

protected:
    void loadView(QWidget *view) override;

private:
    QLineEdit *m_name = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_currency = nullptr;
    QPushButton *m_forward = nullptr;
};
