#pragma once

#include "QVTAssistantViewController.h"
#include "QVTNewReportAssistantSession.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractButton;
class QVTAssistantWindowController;
class QVTReport;

// One page of the new-report assistant sheet, for the step the shared
// session shows: type, source accounts, categories, date range, name and
// currency, finished. Next moves the session on and shows the following
// step; Back goes one step back.
class QVTNewReportAssistantStepViewController : public QObject, public QVTAssistantViewController
{
    Q_OBJECT

public:
    QVTNewReportAssistantStepViewController(std::shared_ptr<QVTNewReportAssistantSession> session,
                                            QVTAssistantWindowController &sheet);
    ~QVTNewReportAssistantStepViewController() override;

    QVTNewReportAssistantSession::Step step() const { return m_step; }

    QWidget *bottomButtonBarViewForAssistantWindowController(QVTAssistantWindowController &) override;
    QWidget *mainViewForAssistantWindowController(QVTAssistantWindowController &) override;
    QWidget *fullWindowViewForAssistantWindowController(QVTAssistantWindowController &) override;
    bool viewUsesFullWindowForAssistantWindowController(QVTAssistantWindowController &) override { return false; }
    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &) override {}
    void assistantWindowControllerWillRemoveView(QVTAssistantWindowController &) override;
    // The report is in the document once the finished page shows: that page
    // offers only Done, and Escape or its close box end it as Done does.
    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override
    {
        return m_step != QVTNewReportAssistantSession::Step::Finished;
    }
    bool dismissAssistantWindowController(QVTAssistantWindowController &) override;
    bool viewWantsIconForAssistantWindowController(QVTAssistantWindowController &) override;

    void next();
    void goBack();
    // Ends the sheet as finished; only on the finished page.
    void done();

private:
    QWidget *makeView();
    QWidget *makeTypeView();
    QWidget *makeSourcesView();
    QWidget *makeCategoriesView();
    QWidget *makeDateRangeView();
    QWidget *makeNameView();
    QWidget *makeFinishedView();

    std::shared_ptr<QVTNewReportAssistantSession> m_session;
    QPointer<QVTAssistantWindowController> m_sheet;
    QVTNewReportAssistantSession::Step m_step;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_buttonBar;
    // What Next reads from the page's controls first.
    std::function<void()> m_commit;
};

// Runs the new-report assistant on the window; `didCreate` hears the new
// report when the user ends it with Done.
QVTAssistantWindowController *qvtBeginNewReportAssistant(QWidget *window, std::shared_ptr<QVTAccountsPackage> package,
                                                         std::function<void(QVTReport *report)> didCreate);
