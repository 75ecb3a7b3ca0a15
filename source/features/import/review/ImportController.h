#pragma once

#include "QVTTransactionTableViewControllerDelegate.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QCheckBox;
class QVTImportNewAccountSheet;
class QComboBox;
class QVTProgressController;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVTAccountsPackage;
class QVTImportReviewController;
class QVTLineItem;
class QVTPrimaryAccount;
class QVTTransactionTableViewController;
struct QVTImportRuleQuestion;
struct QVTQIFRegisterReview;
namespace QVTImportFileSteps {
struct StatementReview;
}

namespace mirvo {
class UserDefaults;
}

// The pane of one review in the tabbed import window: the account's
// register above, the pending items with their ticks below, the accounts
// pop-up, the balance after import, the bank's balance, the count of
// ticked items, the progress bar and the Import button. What the review
// decides (pending items, rules, matching, the import) is the headless
// review controller's; this pane shows it and passes the person's actions
// on.
class ImportController : public QObject, public QVTTransactionTableViewControllerDelegate
{
    Q_OBJECT

public:
    // `package` is the document's main package; `defaults` (not owned)
    // keeps the rule-asking switch, the standard ones when null.
    explicit ImportController(QVTAccountsPackage *package, mirvo::UserDefaults *defaults = nullptr,
                              QObject *parent = nullptr);
    ~ImportController() override;

    QVTImportReviewController &review() const { return *m_review; }
    // The pane, made on first use; the tab owns it once placed.
    QWidget *window();
    // The pane if it was made.
    QWidget *pane() const { return m_pane; }

    QVTPrimaryAccount *selectedAccount() const;
    void setSelectedAccount(QVTPrimaryAccount *account);
    void setImportTransactions(const QList<QVariantMap> &items);
    void setRegistrars(const QVariantList &registers);
    // Fills the review as a file's route says: the file's account it holds,
    // its account and its registers.
    void openReview(const QVTQIFRegisterReview &route);
    // The same for a statement's items with the bank's balance.
    void openStatementReview(const QVTImportFileSteps::StatementReview &route);
    // The file's account this review holds: the tab's name until an account
    // is chosen, and what New Account… proposes.
    void setFileAccount(const QString &name, qint32 accountType);
    void setOnlineLedgerBalance(const std::optional<mirvo::Decimal> &balance);
    void setOnlineLedgerBalanceDate(const QDateTime &date);
    QVTAccountsPackage *scratchPadAccountsPackage() const;
    QVTPrimaryAccount *scratchPadAccount() const;

    QVTTransactionTableViewController *tableViewController() const { return m_existingTable.get(); }
    QVTTransactionTableViewController *pendingTableViewController() const { return m_pendingTable.get(); }
    QComboBox *accountsPopUp() const { return m_accountsPopUp; }
    // Enabled while the review can import (an account chosen, its items
    // not all refused).
    QPushButton *importButton() const { return m_importButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    // Shown instead of the review while the document has no account to
    // import into.
    QWidget *noAccountsPage() const { return m_noAccountsPage; }
    bool showsNoAccountsPage() const;
    // New Account… beside the accounts pop-up.
    QPushButton *newAccountButton() const { return m_newAccountButton; }
    // Why the items cannot go into the chosen account, shown above the
    // tables; hidden when they can.
    QLabel *refusalTextField() const { return m_refusal; }
    // The New Account… sheet, filled with the file's account; the account
    // it makes becomes this review's.
    QVTImportNewAccountSheet *showNewAccountSheet();
    QLabel *balanceAfterImportTextField() const { return m_balanceAfterImport; }
    QLabel *onlineBalanceTextField() const { return m_onlineBalance; }
    QLabel *objectCountTextField() const { return m_objectCount; }
    // Ticks or unticks every pending item at once.
    QCheckBox *toggleClearedButton() const { return m_toggleCleared; }
    // The "Preparing Transactions" window, once a preparation made it.
    QVTProgressController *progressController() const { return m_progressController; }
    // The balloon shown last over the existing-items table (until it faded).
    QWidget *lastBalloon() const { return m_balloon; }

    // The document's accounts may have changed (one was made): the pop-up
    // and the page shown follow.
    void accountsDidChange();
    // The tab's label: the account's name, "Import" while the document has
    // no account at all.
    QString tabLabel() const;

    // The existing-items table's answer: an in-place edit there that cannot
    // be committed keeps the tab and the window.
    bool commitEditing();
    // Commits an open edit of the pending table, then imports the ticked
    // items; a failure is shown and the pane stays.
    void import();
    // Ends the review without importing anything: the items it holds go,
    // and what it learned of categories is forgotten.
    void cancel();

    // The register tables' delegate.
    void transactionTableViewControllerDidEditLineItem(QVTTransactionTableViewController *controller,
                                                       QVTLineItem *lineItem) override;
    void transactionTableViewControllerDidSelectLineItems(QVTTransactionTableViewController *controller,
                                                          const QList<QVTLineItem *> &lineItems) override;
    void transactionTableViewControllerDidAddSelectionLineItems(QVTTransactionTableViewController *controller,
                                                                const QList<QVTLineItem *> &lineItems) override;
    void transactionTableViewControllerDidRemoveSelectionLineItems(QVTTransactionTableViewController *controller,
                                                                   const QList<QVTLineItem *> &lineItems) override;

signals:
    void tabLabelChanged(const QString &label);
    // The import is done: the window closes this pane's tab.
    void importControllerDidFinishImport(ImportController *controller);
    // The person cancelled the review: the window closes its tab.
    void importControllerDidCancel(ImportController *controller);
    // This review made an account (its New Account… sheet).
    void accountCreated(QVTPrimaryAccount *account);

private:
    void loadPane();
    void refreshAccountsPopUp();
    void refreshPendingTable();
    void refreshExistingTable();
    void refreshReadOuts();
    void refreshForAccount();
    void showProgress(bool visible, int value, int maximum);
    void preparingDidBegin(const QString &message, int maximum);
    void preparingDidAdvance(int value);
    void preparingDidEnd();
    void askRuleQuestion(const QVTImportRuleQuestion &question);
    void showSelectionArrowAtRow(int row, const QString &hint);
    void presentError(const mirvo::Error &error);

    QVTAccountsPackage *m_package;
    std::unique_ptr<QVTImportReviewController> m_review;
    std::unique_ptr<QVTTransactionTableViewController> m_existingTable;
    std::unique_ptr<QVTTransactionTableViewController> m_pendingTable;
    QPointer<QWidget> m_pane;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_reviewPage = nullptr;
    QWidget *m_noAccountsPage = nullptr;
    QComboBox *m_accountsPopUp = nullptr;
    QLabel *m_balanceAfterImport = nullptr;
    QLabel *m_onlineBalance = nullptr;
    QLabel *m_objectCount = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_importButton = nullptr;
    QCheckBox *m_toggleCleared = nullptr;
    QVTProgressController *m_progressController = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_newAccountButton = nullptr;
    QLabel *m_refusal = nullptr;
    QPointer<QWidget> m_balloon;
    bool m_syncingTicks = false;
};
