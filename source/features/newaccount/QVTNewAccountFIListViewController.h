#pragma once

#include "QVTNewAccountAssistantViewController.h"

#include "directory/QVTOFXAvailableServers.h"

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QVTNewAccountFIListController;

// The step where the user says where the new account is held: the
// directory's institutions for the account's type, a search field, and
// Continue to the institution's next step.
class QVTNewAccountFIListViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    // The directory's address and credential; the user defaults' unless given.
    explicit QVTNewAccountFIListViewController(
        std::optional<QVTOFXDirectoryConfiguration> configuration = std::nullopt, QObject *parent = nullptr);
    ~QVTNewAccountFIListViewController() override;

    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant) override;

    QVTNewAccountFIListController *controller() const { return m_controller.get(); }
    QLineEdit *searchField() const { return m_search; }
    QTableView *tableView() const { return m_table; }

    void next();
    void accountNotAtFI();
    // The road of a statement file (the bank's download, a QIF or OFX file).
    void importStatementFile();
    QLabel *directoryNote() const { return m_directoryNote; }

protected:
    void loadView(QWidget *view) override;

private:
    void updateProgress();
    void nextStepChosen(QVTNewAccountStep step, const QVTNewAccountFIInfo &institution);

    std::optional<QVTOFXDirectoryConfiguration> m_configuration;
    std::unique_ptr<QVTNewAccountFIListController> m_controller;
    QLineEdit *m_search = nullptr;
    QLabel *m_directoryNote = nullptr;
    QTableView *m_table = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressMessage = nullptr;
};
