#pragma once

#include "QVTOFXSetupAnswer.h"

#include <QDialog>
#include <QPointer>

class CVLOFXSetupController;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// The "OFXSetup" sheet: a window-modal dialog over the document's window
// that shows the set-up controller's panes, one page each, and sends the
// controls' actions to it. The window grows or shrinks to each pane and
// keeps its top edge. Server texts reach the user as plain text only.
class QVTOFXSetupSheet : public QDialog
{
    Q_OBJECT

public:
    explicit QVTOFXSetupSheet(CVLOFXSetupController *controller, QWidget *parent = nullptr);

    // showAppropriateFirstPane, then the sheet on its parent window.
    void beginSheet();

    QStackedWidget *panes() const { return m_panes; }
    QTableWidget *institutionTable() const { return m_institutions; }
    QTableWidget *foundAccountsTable() const { return m_found; }
    QLineEdit *usernameField() const { return m_username; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *newPasswordField() const { return m_newPassword; }
    QLineEdit *verifyPasswordField() const { return m_verifyPassword; }
    QLineEdit *accountNumberField() const { return m_accountNumber; }
    QLineEdit *routingNumberField() const { return m_routingNumber; }
    QPushButton *institutionContinueButton() const { return m_institutionContinue; }
    // Alerts open window-modal without blocking; the last one shown.
    QWidget *lastAlert() const { return m_lastAlert; }

protected:
    void reject() override; // Escape is the pane's Cancel

private:
    QWidget *makeOverviewPane();
    QWidget *makeInstitutionPane();
    QWidget *makeCredentialsPane();
    QWidget *makeActivityPane();
    QWidget *makeSetupOKPane();
    QWidget *makeFoundAccountsPane();
    QWidget *makeNewPasswordPane();
    QWidget *makeAdvancedSetupPane();

    void showPane(QVTOFXSetupPane pane);
    void refreshInstitutions();
    void refreshFoundAccounts();
    void refreshActivity();
    void refreshUserFields();
    void refreshInstitutionControls();
    void showAlert(const QVTOFXSetupAlert &alert, bool critical);
    static bool optionHeld();

    QPointer<CVLOFXSetupController> m_controller;
    QStackedWidget *m_panes = nullptr;
    QTableWidget *m_institutions = nullptr;
    QPushButton *m_institutionContinue = nullptr;
    QLabel *m_signOnTitle = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_activityTitle = nullptr;
    QLabel *m_activityInfo = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_finishedText = nullptr;
    QTableWidget *m_found = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLineEdit *m_verifyPassword = nullptr;
    QLabel *m_accountNumberLabel = nullptr;
    QLineEdit *m_accountNumber = nullptr;
    QLabel *m_routingNumberLabel = nullptr;
    QLineEdit *m_routingNumber = nullptr;
    QCheckBox *m_doNotShowOverview = nullptr;
    QPointer<QWidget> m_lastAlert;
};
