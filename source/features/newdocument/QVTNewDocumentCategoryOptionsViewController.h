/*
 * Declares the step that edits the two category flags of the shared setup info; it keeps no copy
 * of them, only pointers to its check boxes.
 */
#pragma once

#include "QVTNewDocumentAssistantViewControllerBase.h"

class QCheckBox;

// Which starter categories an empty document gets.
class QVTNewDocumentCategoryOptionsViewController : public QVTNewDocumentAssistantViewControllerBase
{
    Q_OBJECT

public:
    using QVTNewDocumentAssistantViewControllerBase::QVTNewDocumentAssistantViewControllerBase;

    QCheckBox *homeCheckBox() const { return m_home; }
    QCheckBox *businessCheckBox() const { return m_business; }
    void next();

protected:
    void loadView(QWidget *view) override;

private:
    // Null until loadView has run.
    QCheckBox *m_home = nullptr;
    QCheckBox *m_business = nullptr;
};
