#pragma once

#include "QVTNewDocumentAssistantViewControllerBase.h"

class QTableWidget;

// The accounts a QIF import made, each with its type to choose.
class QVTNewDocumentAccountTypeSelectionViewController : public QVTNewDocumentAssistantViewControllerBase
{
    Q_OBJECT

public:
    using QVTNewDocumentAssistantViewControllerBase::QVTNewDocumentAssistantViewControllerBase;

    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override { return false; }
    QTableWidget *tableView() const { return m_table; }
    // The account in the row gets the type.
    void setAccountType(int row, qint32 type);
    void next();

protected:
    void loadView(QWidget *view) override;

private:
    QTableWidget *m_table = nullptr;
};
