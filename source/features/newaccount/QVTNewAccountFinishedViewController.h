#pragma once

#include "QVTNewAccountAssistantViewController.h"

// The account is in the document: Done ends the assistant with 1.
class QVTNewAccountFinishedViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    using QVTNewAccountAssistantViewController::QVTNewAccountAssistantViewController;

    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override { return false; }
    // The account is kept either way: leaving the page is its Done.
    bool dismissAssistantWindowController(QVTAssistantWindowController &) override
    {
        done();
        return true;
    }
    void done();

protected:
    void loadView(QWidget *view) override;
};
