#pragma once

#include "QVTAccountAspectViewController.h"
// Account commands
#include "QVTAccountCommands.h"
#include "QVTResponderView.h"
#include "QVTAccountsViewControllerBase.h"
#include "QVTRegisterSearch.h"
#include "QVTRegisterSearchWarmUp.h"
#include "QVTSegmentedControl.h"
#include "QVTTransactionTableViewControllerDelegate.h"

#include "notifications/ObserverToken.h"

#include <QDateTime>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// The content view of one account: the account's line items through one
// of four aspects (0 register table, 1 cover flow, 2 reconciliation,
// 3 overview; any other number shows the register). It keeps the aspect's
// line items in step with the account and the search text, switches
// aspects, saves and restores its state, passes editing and printing on
// to the aspect, and, as the register's delegate, saves the document after
// every committed edit and remembers the edited transaction's date for the
// next new transaction of that document.
class QVTAccountViewController : public QVTAccountsViewControllerBase, public QVTTransactionTableViewControllerDelegate
{
public:
    enum Aspect : quint64 { RegisterAspect = 0, CoverFlowAspect = 1, ReconcileAspect = 2, OverviewAspect = 3 };

    // Makes the register table aspect for its delegate, in place of the
    // register table itself (tests put recording aspects in). Null restores it.
    using TransactionTableViewControllerFactory =
        std::function<std::unique_ptr<QVTAccountAspectViewController>(QVTTransactionTableViewControllerDelegate *delegate)>;
    static void setTransactionTableViewControllerFactory(TransactionTableViewControllerFactory factory);
    // Makes the aspects, the register among them unless the factory above
    // is set; for the aspects whose controllers come later and for tests.
    // Null restores the register table and the empty aspects.
    using AspectViewControllerFactory = std::function<std::unique_ptr<QVTAccountAspectViewController>(quint64 aspect)>;
    static void setAspectViewControllerFactory(AspectViewControllerFactory factory);

    // The refilter waits this long after the last keystroke of the search.
    static constexpr int kSearchDelayMilliseconds = 500;

    explicit QVTAccountViewController(QVTPrimaryAccount *account = nullptr);
    ~QVTAccountViewController() override;

    // The account shown; none shows an empty register. A new account gets
    // a fresh aspect of the same kind, which keeps the selection.
    void setRepresentedObject(QVTPrimaryAccount *account);
    QVTPrimaryAccount *representedObject() const { return m_account; }
    QVTPrimaryAccount *primaryAccount() const override { return m_account; }

    quint64 aspect() const { return m_aspect; }
    // Switches when the number differs and the current aspect commits; the
    // aspect control shows the aspect in every case.
    void setAspect(quint64 aspect);
    QVTAccountAspectViewController *currentViewController() const { return m_currentViewController.get(); }
    // Installs the aspect: carries the selection over (or selects the
    // account's last line item) and hands it the shared state.
    void setCurrentViewController(std::unique_ptr<QVTAccountAspectViewController> controller);
    const QVariantMap &aspectViewState() const { return m_aspectViewState; }

    // Refills the aspect from the account's line items and the search.
    void updateVisisbleLineItmes();
    // A new transaction in the account, dated like the last committed edit
    // of this document (else now), opened for editing: in the aspect shown,
    // or in the register when that aspect edits nothing (cover flow,
    // overview). Beeps in smart and group accounts and in an aspect that
    // would not show it; nothing when the aspect will not commit. While a
    // new transaction is open and untouched, that one takes the focus instead.
    void makeNewTransaction();
    // Whether New Transaction has a place to open its entry from the aspect
    // shown (a locked reconcile view has none).
    bool aspectShowsNewTransaction() const;
    // Opens the line item for editing in the aspect.
    bool selectLineItem(QVTLineItem *lineItem) override;

    // The button bar's segments: 0 new transaction, 1 delete; the aspect
    // control's clicks.
    void transactionButtonGroupPushed(int segment);
    void aspectButtonGroupPushed(int segment);
    void showReconcileView() { setAspect(ReconcileAspect); }

    // The date remembered for the document at the package URL.
    static std::optional<QDateTime> lastEnteredTransactionDate(const QString &packageURL);

    // The register's report of a committed edit.
    void transactionTableViewControllerDidEditLineItem(QVTTransactionTableViewController *controller,
                                                       QVTLineItem *lineItem) override;

    // The content-view base.
    void releaseViews() override;
    QList<QVTLineItem *> selectedLineItems() const override;
    QList<QVTLineItem *> operationalLineItems() const override;
    QString viewControllerContentId() const override;
    QString windowTitleDisplayName() const override;
    QByteArray saveViewState() override;
    void loadViewState(const QByteArray &state) override;
    void setPrintInfo(const QPageLayout &printInfo) override;
    bool canPrintContent() const override;
    std::unique_ptr<QVTPrintOperation> printOperationWithSettings(const QVariantMap &settings,
                                                                  mirvo::Error *error) override;
    bool commitEditing() override;
    void discardEditing() override;
    bool endFieldEditing() override;
    void commitEditingWithCompletion(
        const std::function<void(QVTAccountsViewControllerBase *controller, bool committed)> &didCommit) override;
    bool answersSearch() const override { return m_account != nullptr; }
    QString searchString() const override { return m_searchString; }
    // Keeps the text and refilters once typing pauses.
    void setSearchString(const QString &text) override;
    QString childWindowContentId() const override { return viewControllerContentId(); }
    std::unique_ptr<QVTAccountsViewControllerBase> viewControllerForChildWindow() const override;

    // Account commands: the menu commands on the selected transactions,
    // answered through the view's place in the responder chain.
    QVTAccountCommands &commands() { return m_commands; }
    bool respondsToAction(const QString &action) const { return m_commands.respondsToAction(action); }
    bool validateAction(const QString &action, bool toolbar) { return m_commands.validateAction(action, toolbar); }
    void performAction(const QString &action, QObject *sender) { m_commands.performAction(action, sender); }

    // The view's parts, for tests.
    QVTSegmentedControl *aspectButton() const { return m_aspectButton; }
    QVTSegmentedControl *transactionButtons() const { return m_transactionButtons; }
    QLabel *balanceField() const { return m_balanceField; }
    bool isSearchPending() const { return m_searchTimer.isActive(); }

protected:
    QWidget *makeView() override;
    QWidget *makeButtonBarView() override;

private:
    void showTransactionsView();
    std::unique_ptr<QVTAccountAspectViewController> makeAspect(quint64 aspect);
    void placeAspectView();
    void keepButtonBarAfterAspect();
    void observeAccount();
    void updateCurrencyFormatter();
    // The search's finds and the transactions entered while searching, in
    // the order of all.
    QList<QVTLineItem *> withEnteredWhileSearching(const QList<QVTLineItem *> &all, const QList<QVTLineItem *> &found);
    void updateBalance();

    QVTPrimaryAccount *m_account = nullptr;
    std::unique_ptr<QVTAccountAspectViewController> m_currentViewController;
    quint64 m_aspect = RegisterAspect;
    QString m_searchString;
    // Made with New while the search text stood: shown although the search
    // may not find them, until the text changes. Only compared with the
    // account's line items, never read through.
    QList<const QVTLineItem *> m_enteredWhileSearching;
    QVTRegisterSearch m_search;
    QVTRegisterSearchWarmUp m_searchWarmUp{m_search};
    std::optional<QPageLayout> m_printInfo;
    QVariantMap m_aspectViewState;
    mirvo::ObserverToken m_accountObservation;
    mirvo::ObserverToken m_balanceObservation;
    QTimer m_searchTimer;
    QPointer<QVTSegmentedControl> m_aspectButton;
    QPointer<QVTSegmentedControl> m_transactionButtons;
    QPointer<QLabel> m_balanceField;
    // Account commands
    QVTAccountCommands m_commands{*this};
    QPointer<QVTResponderView> m_responderView;
};
