#pragma once

#include "QVTNewAccountAssistantViewController.h"

// What happens to the statement's transactions next.
class QVTNewAccountImportInstructionsViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    using QVTNewAccountAssistantViewController::QVTNewAccountAssistantViewController;

    // The review with a known balance, else the balance step.
    void next();

protected:
    void loadView(QWidget *view) override;
};
