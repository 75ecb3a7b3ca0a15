#pragma once

#include "QVTImportMatching.h"
#include "QVTPendingTransactions.h"

#include "core/Error.h"
#include "notifications/NotificationCenter.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QVTAccount;
class QVTAccountsPackage;
class QVTImportCachedAccounts;
class QVTImportLineItemsOperation;
class QVTLineItem;
class QVTPrimaryAccount;
class QVTSecurity;
class QVTTransactionType;

namespace mirvo {
class Calendar;
class Locale;
class OperationQueue;
class UserDefaults;
}

// Posted (object: the controller) at the end of every import; the tabbed
// window closes the controller's tab.
inline constexpr auto QVTImportControllerDidFinishImportNotification = "importControllerDidFinishImport";

// The hint of a selected pending item that matches nothing.
inline constexpr auto kQVTNoMatchCheckedHint = "No Matching Transaction.\nThis transaction is checked for import.";
inline constexpr auto kQVTNoMatchUncheckedHint = "No Matching Transaction.\nThis transaction should be checked for import.";

// Where the existing-items table points for a selection of pending rows:
// every match of every selected item, in order (an item may appear more
// than once); with none, the no-match hint to show instead.
struct QVTImportSelectionPointers
{
    QList<QVTLineItem *> lineItems;
    QString noMatchHint; // empty when there are pointers
};

// The review of one import for one account, without its pane: the import
// dictionaries become pending transactions of a scratch pad of the account
// (one per review, kept when the account changes), the import rules and
// memorized payees are applied, the pending items are matched against the
// account's existing line items and those without a counterpart are ticked;
// the user ticks, changes and edits them; import copies the ticked ones
// into the document.
//
// Until the import the document is not changed, except by what learning
// stores (rules, memorized payees, excluded payees) and by edits in the
// existing-items table, which are saved at once. Matching only notes the
// counterparts: the import marks cleared those whose pending item is still
// unticked, so that cancelling leaves the document as it was.
//
// The import is one undo group of the document (one undo takes back the
// new transactions and the cleared flags) and one save; a copy or a save
// that fails takes it all back and leaves the review open. Nothing here
// turns the event loop: preparing waits for the insertion operation while
// serving only its callbacks, and progress goes out through signals whose
// receivers redraw at once.
//
// Main thread only.
class QVTImportReviewController : public QObject
{
    Q_OBJECT
public:
    // `documentPackage` is the document's main package; `defaults` (not
    // owned; the standard ones when null) holds the rule-asking switch.
    explicit QVTImportReviewController(QVTAccountsPackage *documentPackage, mirvo::UserDefaults *defaults = nullptr,
                                       QObject *parent = nullptr);
    ~QVTImportReviewController() override;

    QVTAccountsPackage *accountsPackage() const { return m_documentPackage; }
    // The document's active source accounts, by name (the accounts pop-up).
    QList<QVTPrimaryAccount *> orderedAccounts() const;

    // -- the account and the items
    QVTPrimaryAccount *selectedAccount() const { return m_selectedAccount; }
    // Makes the scratch pad on first use, shows the account's register and
    // prepares the pending items; null waits for an account.
    void setSelectedAccount(QVTPrimaryAccount *account);
    // The account's name; without one, the name of the file's account the
    // review holds (empty when the file names none).
    QString tabLabel() const;
    // The file's own account this review holds: its name and the account
    // type its section kind stands for. New Account… proposes it.
    void setFileAccount(const QString &name, qint32 accountType);
    QString fileAccountName() const { return m_fileAccountName; }
    qint32 fileAccountType() const { return m_fileAccountType; }
    // Why the items cannot go into the selected account (a file's
    // investment actions offered an account without securities), in one
    // sentence; none when they can.
    std::optional<QString> refusal() const;
    QVTAccountsPackage *scratchPadAccountsPackage() const { return m_scratchPad.get(); }
    QVTPrimaryAccount *scratchPadAccount() const { return m_scratchPadAccount; }

    const QList<QVariantMap> &importTransactions() const { return m_importTransactions; }
    // Keeps a copy and prepares the pending items.
    void setImportTransactions(QList<QVariantMap> items);
    // The transactions of the bank, card, investment, liability, asset and
    // cash registers of a QIF file, register by register. Those of an
    // investment section go only into an account that holds securities.
    void setRegistrars(const QVariantList &registers);

    void setOnlineLedgerBalance(const std::optional<mirvo::Decimal> &balance);
    void setOnlineLedgerBalanceDate(const QDateTime &date);
    std::optional<mirvo::Decimal> onlineLedgerBalance() const { return m_onlineLedgerBalance; }
    QDateTime onlineLedgerBalanceDate() const { return m_onlineLedgerBalanceDate; }
    // "Online balance is %@ as of %@", "Online balance is %@", or none.
    std::optional<QString> onlineBalanceInfo() const;
    // The locale and zone of the online-balance text (default: the current ones).
    void setDisplayLocale(const mirvo::Locale &locale);
    void setDisplayTimeZone(const QTimeZone &zone);

    // -- the two tables
    // The pending table's headless part: rules, learning, questions.
    QVTPendingTransactions &pendingTransactions() { return *m_pending; }
    // In table order: by date, intra-day index and creation time, ascending
    // when the existing-items table sorts ascending.
    const QList<QVTLineItem *> &pendingLineItems() const { return m_pending->visibleLineItems(); }
    void setExistingItemsSortAscending(bool ascending);
    // The account's line items in the document, in register order.
    const QList<QVTLineItem *> &existingLineItems() const { return m_existingLineItems; }

    // -- ticks (the pending table's selection column) and the read-outs
    bool isTicked(const QVTLineItem *lineItem) const { return m_ticked.contains(const_cast<QVTLineItem *>(lineItem)); }
    const QSet<QVTLineItem *> &selectionLineItems() const { return m_ticked; }
    void setSelectionLineItems(QSet<QVTLineItem *> ticked);
    void setTicked(QVTLineItem *lineItem, bool ticked);
    // 1 or more ticks every shown pending item, anything else unticks all.
    void toggleCleared(int senderValue);
    qint64 objectCount() const { return m_objectCount; }
    // The account's total balance plus the ticked items' account amounts;
    // none while the review waits for an account.
    std::optional<mirvo::Decimal> balanceAfterImport() const { return m_balanceAfterImport; }
    // The balance a pending row shows: the account's balance on its day
    // with the ticked items up to it, in register order; an unticked row
    // adds nothing. None without an account.
    std::optional<mirvo::Decimal> pendingRunningBalance(const QVTLineItem *pending) const;
    bool isImporting() const { return m_isImporting; }

    // -- matching
    // The existing item the matching run chose for a pending item, or null.
    QVTLineItem *counterpartForPendingLineItem(const QVTLineItem *pending) const;
    // Every existing item shown that matches the pending item, in register order.
    QList<QVTLineItem *> lineItemsMatchingPendingLineItem(QVTLineItem *pending) const;
    // The pointers for highlighted pending rows; empty for no rows.
    QVTImportSelectionPointers pendingLineItemsSelected(const QList<QVTLineItem *> &selected) const;
    // Matches every shown pending item again and sets the ticks.
    void autoSelectTransactionsForImport();
    // The calendar the match windows are counted in: the scratch pad's
    // package calendar unless one is given (a zone other than the system's).
    void setMatchingCalendar(const mirvo::Calendar &calendar);
    const mirvo::Calendar &matchingCalendar() const;

    // -- the menus, on the highlighted pending rows; false when some were
    // left alone (the caller beeps once)
    bool changeCategory(const QList<QVTLineItem *> &selected, QVTAccount *account);
    void changeTransactionType(const QList<QVTLineItem *> &selected, QVTTransactionType *type);
    bool changeSecurity(const QList<QVTLineItem *> &selected, QVTSecurity *security);
    void markAsCleared(const QList<QVTLineItem *> &selected, bool cleared);

    // -- edits
    // An existing item was edited in place: the document is saved; false
    // with the error to present when that fails.
    bool existingLineItemDidEdit(QVTLineItem *lineItem, mirvo::Error *error);
    // A pending item was edited in place (after the editor's commit).
    void pendingLineItemDidEdit(QVTLineItem *lineItem);

    // -- the end
    // Copies the ticked items into the account in table order, marks the
    // counterparts of unticked items cleared, sets the last import date and
    // saves once; then removes the imported items and posts the finish
    // notification. False with the error (and nothing changed) when a copy
    // or the save failed.
    bool import(mirvo::Error *error);
    // Whether the finish can import (the Import button): an account is
    // chosen, no import runs, and what is ticked is not refused wholesale. A
    // review whose refusal leaves nothing ticked waits for another account;
    // one with nothing ticked otherwise still imports (it marks the matched
    // items cleared and notes the import).
    bool canImport() const;
    // Closing without importing: saves what learning stored, nothing else;
    // false with the error when that save failed.
    bool cancel(mirvo::Error *error);
    qsizetype lastImportCount() const { return m_lastImportCount; }

    // Class services.
    static qint32 securityDistributionFromImportDistribution(qint32 distribution);
    static QVTLineItem *insertTransactionFromImportDictionary(const QVariantMap &item, QVTPrimaryAccount *account,
                                                              QVTImportCachedAccounts &cachedAccounts);

    // How a ticked item is copied onto its new transaction: the package's
    // deep transaction copy unless replaced (a test's failing copy).
    using TransactionCopier = std::function<bool(QVTLineItem *source, QVTLineItem *destination, bool deep, mirvo::Error *error)>;
    void setTransactionCopier(TransactionCopier copier);

signals:
    void tabLabelChanged(const QString &label);
    // The pending rows (or their contents) changed: reload.
    void pendingLineItemsChanged();
    // The existing rows changed (another account, an import).
    void existingLineItemsChanged();
    // objectCount or balanceAfterImport changed.
    void readOutsChanged();
    void onlineBalanceInfoChanged();
    // The progress window while the items are prepared.
    void preparingDidBegin(const QString &message, int maximum);
    void preparingDidAdvance(int value);
    void preparingDidEnd();
    // The pane's bar while matching or importing; redraw at once (the
    // event loop does not turn meanwhile).
    void progressChanged(bool visible, int value, int maximum);
    // The import failed and was taken back; the review stays.
    void importDidFail(const mirvo::Error &error);
    // The import is done; the finish notification follows.
    void importControllerDidFinishImport();

private:
    class Preparation;
    void setItems(QList<QVariantMap> items, QList<bool> investmentActions);
    void documentDidSave();
    void prepareImportTransactions();
    void insertLineItemsOperationDidFinish(QVTImportLineItemsOperation &operation);
    void sortPendingLineItems(QList<QVTLineItem *> &lineItems) const;
    void refreshExistingLineItems();
    void recomputeReadOuts();
    void recomputePendingRunningBalances();
    void setProgress(bool visible, int value, int maximum);
    bool copyTickedItems(const QList<QVTLineItem *> &ticked, mirvo::Error *error);

    QVTAccountsPackage *m_documentPackage;
    mirvo::UserDefaults *m_defaults;
    QVTPrimaryAccount *m_selectedAccount = nullptr;
    std::shared_ptr<QVTAccountsPackage> m_scratchPad;
    QVTPrimaryAccount *m_scratchPadAccount = nullptr;
    std::unique_ptr<QVTPendingTransactions> m_pending;
    std::unique_ptr<mirvo::OperationQueue> m_operationQueue;
    QList<QVariantMap> m_importTransactions;
    // Per item: whether it is an action of a file's investment section.
    QList<bool> m_investmentActions;
    QString m_fileAccountName;
    qint32 m_fileAccountType = 0;
    mirvo::ObserverToken m_saveObserver;
    QList<QVTLineItem *> m_existingLineItems;
    QSet<QVTLineItem *> m_ticked;
    QHash<const QVTLineItem *, QVTLineItem *> m_counterparts;
    TransactionCopier m_copier;
    std::optional<mirvo::Decimal> m_onlineLedgerBalance;
    QDateTime m_onlineLedgerBalanceDate;
    std::unique_ptr<mirvo::Locale> m_displayLocale;
    std::unique_ptr<mirvo::Calendar> m_matchingCalendar;
    std::optional<QTimeZone> m_displayTimeZone;
    std::optional<mirvo::Decimal> m_balanceAfterImport;
    QHash<const QVTLineItem *, mirvo::Decimal> m_pendingBalances;
    qint64 m_objectCount = 0;
    qsizetype m_lastImportCount = 0;
    bool m_sortAscending = true;
    bool m_isImporting = false;
};
