#pragma once

#include "QVTMenuDescription.h"
#include "QVTNewStatementWindowController.h"
#include "QVTResponder.h"

#include "core/Error.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QList>
#include <QPointer>

class QMimeData;
class QVTAccount;
class QVTAccountsPackage;
class QVTLineItem;
class QVTSecurity;
class QVTAccountViewController;
class QVTTransactionTemplate;
class QVTTransactionEditorFrameView;
class QVTTransactionTableViewController;
class QVTTransactionType;

// The menu commands of the account view on the selected transactions of
// the account shown: reassigning category, type or security, marking them
// cleared, copy, cut and paste through the general clipboard, making
// schedules or memorized transactions from them, and passing deletion and
// the jump to a transfer on to the aspect. They act on the aspect's
// operational line items, which only the register supplies, so elsewhere
// they are disabled. New Statement works on the account itself.
class QVTAccountCommands : public QVTResponder
{
public:
    explicit QVTAccountCommands(QVTAccountViewController &accountView);
    ~QVTAccountCommands() override;

    bool respondsToAction(const QString &action) const override;
    bool validateAction(const QString &action, bool toolbar) override;
    // Titles of the delete and transfer items, fresh submenus of the three
    // reassign items.
    void updateItemForAction(const QString &action, QAction *item) override;
    void performAction(const QString &action, QObject *sender) override;
    // Reconcile View is ticked while the reconcile view shows.
    std::optional<bool> stateForAction(const QString &action) const override;

    // The type named by its localized name goes to every operational line
    // item; an amount turns its sign only when the old type took its
    // direction and the new one takes only the other. Line items whose type
    // may not change here are left alone, with a beep at the end.
    void changeTransactionType(const QString &localizedName);
    // The other side of each one-sided transaction goes to `destination`;
    // splits and security trades are left alone, with a beep at the end.
    // Saves the document.
    void changeCategory(QVTAccount *destination);
    // Trades take the security; other line items, and those the security
    // does not fit, are left alone with a beep at the end.
    void changeSecurity(QVTSecurity *security);
    void markAsCleared(bool cleared);
    void copy();
    // Copy, then the aspect's deletion, which may still ask first.
    void cut(QObject *sender);
    // The clipboard's transactions into the account, selected afterwards.
    // Damaged data presents the model's error and inserts nothing. Saves.
    void paste();
    // Each transaction becomes a monthly schedule of its account, saved;
    // the scheduled transactions then show with the first one selected, its
    // schedule window open when there is only one. Trades are left out with
    // a beep.
    void makeScheduledTransactionsFromSelection();
    // Each transaction becomes a memorized transaction, saved; trades are
    // left out with a beep.
    void memorizeSelectedTransactions();
    // The new-statement sheet for a source account (a beep for smart and
    // group accounts); after OK the reconcile view shows the new statement,
    // unlocked for ticking. Cancel leaves the view as it was.
    void makeNewStatement();
    QVTNewStatementWindowController *newStatementSheet() const { return m_newStatementSheet; }
    void deleteLineItem(QObject *sender);
    void goToCategoryOfSelectedTransaction(QObject *sender);

    // The reassign menus of the view.
    QVTMenuDescription categoryMenu() const;
    QVTMenuDescription transactionTypeMenu() const;
    QVTMenuDescription securityMenu() const;

    // The clipboard's data of the transport type; empty without.
    static QByteArray clipboardTransactionData();
    // The clipboard contents that copy writes: exactly one format.
    static QMimeData *mimeDataForTransactionData(const QByteArray &data);

private:
    QList<QVTLineItem *> operationalLineItems() const;
    // The operational line items' transactions made into saved templates,
    // trades left out with a beep; failures are presented.
    QList<QVTTransactionTemplate *>
    templatesFromSelection(QVTTransactionTemplateFeaturePackage::TransactionsBecome become);
    QVTAccountsPackage *accountsPackage() const;
    QVTTransactionTableViewController *registerTable() const;
    // The register's editor while it shows over a row; the split command goes to it.
    QVTTransactionEditorFrameView *shownEditor() const;
    // The aspect, when it carries the action itself.
    QVTResponder *aspectResponder(const QString &action) const;
    // The register's open edit, for Undo and Redo; null when none is open.
    QVTResponder *openEditResponder(const QString &action) const;
    QWidget *window() const;
    void reloadAspectTable();
    void saveAndPresentFailure();
    QString deleteTransactionTitle() const;
    QVTAccount *transferAccount() const;

    QVTAccountViewController &m_accountView;
    QPointer<QVTNewStatementWindowController> m_newStatementSheet;
};
