#pragma once

#include "QVTNewBudgetAssistantSession.h"

#include "QVTAssistantViewController.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QPushButton;
class QVTAssistantWindowController;

// One step of the new-budget assistant on the assistant sheet: the view of
// the session's current step and its Next, Back, Cancel and Done.
class QVTNewBudgetAssistantStepViewController : public QObject, public QVTAssistantViewController
{
    Q_OBJECT

public:
    QVTNewBudgetAssistantStepViewController(std::shared_ptr<QVTNewBudgetAssistantSession> session,
                                            QVTAssistantWindowController &sheet);
    ~QVTNewBudgetAssistantStepViewController() override;

    QWidget *bottomButtonBarViewForAssistantWindowController(QVTAssistantWindowController &) override;
    QWidget *mainViewForAssistantWindowController(QVTAssistantWindowController &) override;
    QWidget *fullWindowViewForAssistantWindowController(QVTAssistantWindowController &sheet) override
    {
        return mainViewForAssistantWindowController(sheet);
    }
    bool viewUsesFullWindowForAssistantWindowController(QVTAssistantWindowController &) override { return false; }
    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &) override {}
    void assistantWindowControllerWillRemoveView(QVTAssistantWindowController &) override;
    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override;
    bool viewWantsIconForAssistantWindowController(QVTAssistantWindowController &) override;

    QVTNewBudgetAssistantSession::Step step() const { return m_step; }
    void next();
    void goBack();

private:
    QWidget *makeView();

    std::shared_ptr<QVTNewBudgetAssistantSession> m_session;
    QPointer<QVTAssistantWindowController> m_sheet;
    QVTNewBudgetAssistantSession::Step m_step;
    QWidget *m_view = nullptr;
    QWidget *m_buttonBar = nullptr;
    QPushButton *m_nextButton = nullptr;
    std::function<void()> m_commit;
};

// The main window's new-budget action: the assistant as a sheet on the
// window; Done hands the budget made to `select` (never a budget whose
// creation failed).
QVTAssistantWindowController *qvtMakeNewBudget(QWidget *window, QVTAccountsPackage &package,
                                               std::function<void(QVTBudget *)> select,
                                               QVTNewBudgetAssistantSession::Clock clock = {});
