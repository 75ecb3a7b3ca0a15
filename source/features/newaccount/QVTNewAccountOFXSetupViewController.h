#pragma once

#include "QVTNewAccountAssistantViewController.h"

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVTNewAccountChangeOFXPasswordWindowController;
class QVTNewAccountOFXSetupController;

// The sign-on step: the user's direct-download name and password, the
// profile and account requests, and the PIN-change sheet when the server
// demands a new PIN. The institution's accounts go on to the picker.
class QVTNewAccountOFXSetupViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    explicit QVTNewAccountOFXSetupViewController(QObject *parent = nullptr);
    ~QVTNewAccountOFXSetupViewController() override;

    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant) override;

    void setFiInfo(const QVTNewAccountFIInfo &info);
    QVTNewAccountOFXSetupController *controller();
    QLineEdit *usernameField() const { return m_username; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *continueButton() const { return m_continue; }
    QVTNewAccountChangeOFXPasswordWindowController *changePasswordController() const { return m_changePassword; }
    bool activityShown() const;

    void next();

protected:
    void loadView(QWidget *view) override;

private:
    void refreshLabels();
    void beginPasswordChangeSheet();
    void showAccounts(const QVTNewAccountFIInfo &institution, const QList<QVTOFXAvailableAccount> &accounts,
                      const QVTOFXSetupInfo &setupInfo);

    std::unique_ptr<QVTNewAccountOFXSetupController> m_controller;
    QLabel *m_heading = nullptr;
    QLabel *m_usernameLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLabel *m_loginDescription = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QProgressBar *m_activity = nullptr;
    QPushButton *m_continue = nullptr;
    QVTNewAccountChangeOFXPasswordWindowController *m_changePassword = nullptr; // child of the sheet's window
};
