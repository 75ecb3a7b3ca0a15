#pragma once

#include "QVTBudgetEditorSession.h"

#include "QVTMainSourceListItemEditorWindowController.h"

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;

// The budget editor of a budget's row: its name and the source accounts of
// its current snapshot, stored and saved only by Save.
class QVTBudgetEditorWindowController : public QVTMainSourceListItemEditorWindowController
{
    Q_OBJECT

public:
    QVTBudgetEditorWindowController(std::shared_ptr<QVTAccountsPackage> package, QVTBudget *budget, QObject *parent = nullptr);

    QVTBudgetEditorSession *session() const { return m_session.get(); }
    QLineEdit *nameField() const { return m_name; }
    QListWidget *sourceAccountsList() const { return m_accounts; }
    QString errorText() const;
    QString saveChangesDialog() const override;

    void save() override;
    void cancel() override;

protected:
    QWidget *loadContentView() override;

private:
    void refreshTicks();

    QVTBudget *m_budget = nullptr;
    std::unique_ptr<QVTBudgetEditorSession> m_session;
    QLineEdit *m_name = nullptr;
    QListWidget *m_accounts = nullptr;
    QLabel *m_error = nullptr;
};
