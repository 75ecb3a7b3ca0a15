#pragma once

#include "QVTNewDocumentAssistantViewControllerBase.h"

class QTableWidget;

// The accounts a QIF import made, each with its type to choose.
class QVTNewDocumentAccountTypeSelectionViewController : public QVTNewDocumentAssistantViewControllerBase
{
    Q_OBJECT

public:
    using QVTNewDocumentAssistantViewControllerBase::QVTNewDocumentAssistantViewControllerBase;

    QTableWidget *tableView() const { return m_table; }
    // The account in the row gets the type.
    void setAccountType(int row, qint32 type);
    void next();
    // The rows go first: nothing changes the accounts of a document given up.
    void cancel() override;

protected:
    void loadView(QWidget *view) override;

private:
    QTableWidget *m_table = nullptr;
};
