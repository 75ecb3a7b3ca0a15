/*
 * Declares the step that takes an institution's web site and name by hand, with its two fields,
 * its Continue button and the flag that enables it.
 */
#pragma once

#include "QVTNewAccountAssistantViewController.h"

class QLineEdit;

// An institution that the directory does not list: its web site and name.
class QVTNewAccountOtherFISetupViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    using QVTNewAccountAssistantViewController::QVTNewAccountAssistantViewController;

    QLineEdit *webSiteField() const { return m_site; }
    QLineEdit *nameField() const { return m_name; }
    bool canGoForward() const { return m_canGoForward; }
    void next();

protected:
    void loadView(QWidget *view) override;

private:
    // Tag 0 stands for the web site; any other value is taken as the name.
    void controlTextDidChange(int tag, const QString &text);

    // These widgets are null until loadView has run, and so are the results of the field
    // accessors.
    QLineEdit *m_site = nullptr;
    QLineEdit *m_name = nullptr;
    QPushButton *m_forward = nullptr;
    bool m_canGoForward = false;
};
