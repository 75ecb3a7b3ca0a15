#pragma once

#include "QVTNewAccountAssistantViewController.h"

class QTableWidget;

// The review of the downloaded or imported transactions, over the whole
// sheet; Next commits the account.
class QVTNewAccountTransactionsViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    using QVTNewAccountAssistantViewController::QVTNewAccountAssistantViewController;

    bool viewUsesFullWindowForAssistantWindowController(QVTAssistantWindowController &) override { return true; }
    QWidget *fullWindowViewForAssistantWindowController(QVTAssistantWindowController &) override;

    // The setup info's import dictionaries as line items of the account.
    void insertLineItemsIntoScratchPadAccount();
    // Inserts them when the account has none, writes the opening balance
    // and lists the account's line items.
    void showPendingLineItems();
    bool commitPendingLineItems();
    void next();
    QTableWidget *tableView() const { return m_table; }

protected:
    void loadView(QWidget *view) override;

private:
    QWidget *m_fullWindow = nullptr;
    QTableWidget *m_table = nullptr;
};
