/*
 * Declares a step that is filled from outside after it has been pushed: institution, accounts and
 * set-up info each have a setter, which passes the value to the controller. The controller belongs
 * to the step, while the table, model and buttons belong to the view.
 */
#pragma once

#include "QVTNewAccountAssistantViewController.h"

#include <QSslCertificate>

#include <memory>

class QProgressBar;
class QPushButton;
class QTableView;
class QVTNewAccountOFXAccountPickerController;
class QVTOFXAvailableAccountsModel;

// The account picker: the institution's accounts; Continue saves the new
// account's set-up and downloads its first statement, then moves on.
class QVTNewAccountOFXAccountPickerViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    explicit QVTNewAccountOFXAccountPickerViewController(QObject *parent = nullptr);
    // Defined in the .cpp, where the controller is a complete type and can be deleted.
    ~QVTNewAccountOFXAccountPickerViewController() override;

    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant) override;

    void setFiInfo(const QVTNewAccountFIInfo &info);
    // Replaces the list in both the table and the controller, then reads the selection afresh.
    void setAvailableAccounts(const QList<QVTOFXAvailableAccount> &accounts);
    void setSetupInfo(const QVTOFXSetupInfo &info);

    // Null until the view has been built; unlike the setters, this accessor does not build it.
    QVTNewAccountOFXAccountPickerController *controller() const { return m_controller.get(); }
    QTableView *tableView() const { return m_table; }
    QPushButton *continueButton() const { return m_continue; }
    bool activityShown() const;

    // Does nothing without a usable choice or during a download.
    void next();

protected:
    void loadView(QWidget *view) override;

private:
    void selectionChanged();
    void differentAccountTypes(const QVTNewAccountAlert &alert);
    void nextStepChosen(QVTNewAccountStep step);

    std::unique_ptr<QVTNewAccountOFXAccountPickerController> m_controller;
    QVTOFXAvailableAccountsModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QProgressBar *m_activity = nullptr;
    QPushButton *m_continue = nullptr;
};
