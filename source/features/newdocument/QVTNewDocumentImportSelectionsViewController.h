#pragma once

#include "QVTNewDocumentAssistantViewControllerBase.h"

class QButtonGroup;

// The first step: what the new document is made from.
class QVTNewDocumentImportSelectionsViewController : public QVTNewDocumentAssistantViewControllerBase
{
    Q_OBJECT

public:
    using QVTNewDocumentAssistantViewControllerBase::QVTNewDocumentAssistantViewControllerBase;

    void setSourceFileOption(qint32 option);
    // Option 6 asks for the document in an open panel; `path` stands for its answer.
    void next(const QString &chosenPath = QString());

protected:
    void loadView(QWidget *view) override;

private:
    QButtonGroup *m_choices = nullptr;
};
