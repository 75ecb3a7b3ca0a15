#pragma once

#include "QVTNewDocumentAssistantViewControllerBase.h"

// Where the new document is saved; never onto or around its source.
class QVTNewDocumentSaveLocationViewController : public QVTNewDocumentAssistantViewControllerBase
{
    Q_OBJECT

public:
    using QVTNewDocumentAssistantViewControllerBase::QVTNewDocumentAssistantViewControllerBase;

    void assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant) override;
    bool stepCanGoBack() const { return m_canGoBack; }
    // Asks the save panel, then goes on with its answer.
    void next();
    void savePanelDidEnd(const QString &path);
    // Where the save panel starts: "My Finances" in the documents folder,
    // numbered when that name is taken.
    static QString proposedSavePath();

protected:
    void loadView(QWidget *view) override;

private:
    bool m_canGoBack = false;
};
