#pragma once

#include "QVTNewDocumentAssistantViewControllerBase.h"

#include "QVTNewDocumentConversion.h"

// The document is made: Done, or straight on to the first account.
class QVTNewDocumentFinishedViewController : public QVTNewDocumentAssistantViewControllerBase
{
    Q_OBJECT

public:
    QVTNewDocumentFinishedViewController(std::shared_ptr<QVTNewDocumentRun> run,
                                         QList<QVTNewDocumentConversion::Issue> warningItems = {});

    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override { return false; }
    // The document is made: leaving the page is its Done.
    bool dismissAssistantWindowController(QVTAssistantWindowController &) override
    {
        done();
        return true;
    }
    const QList<QVTNewDocumentConversion::Issue> &warningItems() const { return m_warningItems; }
    bool showWarningInfo() const { return !m_warningItems.isEmpty(); }
    bool hideAccountSetupButton() const { return m_hideAccountSetupButton; }
    // The window of the conversion's repairs and warnings.
    void viewChanges();
    void done();
    void setupAccounts();

protected:
    void loadView(QWidget *view) override;

private:
    QList<QVTNewDocumentConversion::Issue> m_warningItems;
    bool m_hideAccountSetupButton = false;
};
