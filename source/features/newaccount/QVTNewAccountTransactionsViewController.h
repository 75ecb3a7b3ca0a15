#pragma once

#include "QVTNewAccountAssistantViewController.h"

#include "QVTTransactionTableViewControllerDelegate.h"

#include <QHash>
#include <QVariantMap>

#include <memory>

class QVTLineItem;
class QVTPendingTransactions;
class QVTTransactionTableViewController;

// The review of the downloaded or imported transactions, over the whole
// sheet: the pending-transactions table of the import review, over the
// scratch account, with the scratch package's payee templates and import
// rules applied; Next commits the account.
class QVTNewAccountTransactionsViewController : public QVTNewAccountAssistantViewController,
                                                 public QVTTransactionTableViewControllerDelegate
{
    Q_OBJECT

public:
    QVTNewAccountTransactionsViewController();
    ~QVTNewAccountTransactionsViewController() override;

    bool viewUsesFullWindowForAssistantWindowController(QVTAssistantWindowController &) override { return true; }
    QWidget *fullWindowViewForAssistantWindowController(QVTAssistantWindowController &) override;

    QVTPendingTransactions &pendingTransactionsController() const { return *m_pending; }
    QVTTransactionTableViewController &transactionTableViewController() const { return *m_table; }
    // The insertion operation's map, when it inserted the items already.
    void setOriginalToPendingMappingDictionary(const QHash<QString, QVariantMap> &mapping);

    // The setup info's import dictionaries as line items of the account,
    // through the pending controller: the securities they name are made
    // first, then one line item per item.
    void insertLineItemsIntoScratchPadAccount();
    // Inserts them when the account has none, writes the opening balance,
    // lists the account's line items and applies the rules to them.
    void showPendingLineItems();
    bool commitPendingLineItems();
    void next();

    // The register table's delegate: corrections teach rules.
    void transactionTableViewControllerDidEditLineItem(QVTTransactionTableViewController *controller,
                                                       QVTLineItem *lineItem) override;

protected:
    void loadView(QWidget *view) override;

private:
    void preparePendingController();

    std::unique_ptr<QVTPendingTransactions> m_pending;
    std::unique_ptr<QVTTransactionTableViewController> m_table;
    QWidget *m_fullWindow = nullptr;
};
