#pragma once

#include "QVTImportCachedAccounts.h"

#include "core/Error.h"
#include "runloop/Operation.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QVTImportLineItemsOperation;
class QVTLineItem;
class QVTPrimaryAccount;

// Hears an import operation's progress, on the main thread; the operation
// waits until each call has returned.
class QVTNewAccountInsertLineItemsOperationDelegate
{
public:
    virtual ~QVTNewAccountInsertLineItemsOperationDelegate() = default;
    // After every inserted item (not after the one a cancel cut short).
    virtual void insertLineItemsOperationDidProcess(QVTImportLineItemsOperation &operation) = 0;
    // Once at the end, also after a cancel or a failure.
    virtual void insertLineItemsOperationDidFinish(QVTImportLineItemsOperation &operation) = 0;
};

inline constexpr auto kQVTImportErrorDomain = "QVTImportErrorDomain";
enum QVTImportErrorCode { QVTImportInsertionFailed = 1 };

// Turns a list of import dictionaries into transactions of one account off
// the main thread, so a long statement does not hold up the interface. The
// account belongs to a scratch pad made for it; while the run goes on only
// this operation touches that context (the main thread acts inside the
// callbacks, which the run waits for). Undo registration is off for the
// run and running balances are recalculated once, at its end. The run never
// saves: whoever wants the items stored saves once after it.
//
// The per-item callbacks are handed to the main thread up to 20 ms of
// inserts at a time: one hand-over serves many, in item order, while the
// run waits. Each callback still sees the results up to its own item only. A
// cancel during a callback keeps the next item without its callback, as
// if the run had just inserted it, and takes back the later items of the
// hand-over (and the categories only they made).
//
// Only one run works in a context at a time: a run waits until an earlier
// one in the same context (cancelled, say) has stopped.
class QVTImportLineItemsOperation : public mirvo::Operation
{
public:
    using Delegate = QVTNewAccountInsertLineItemsOperationDelegate;

    QVTPrimaryAccount *account() const { return m_account; }
    void setAccount(QVTPrimaryAccount *account) { m_account = account; }
    const QList<QVariantMap> &itemsToImport() const { return m_itemsToImport; }
    void setItemsToImport(QList<QVariantMap> items) { m_itemsToImport = std::move(items); }

    // Held strongly. Setting null (on the main thread) detaches at once: no
    // callback reaches the old delegate afterwards.
    std::shared_ptr<Delegate> delegate() const;
    void setDelegate(std::shared_ptr<Delegate> delegate);

    // Read these once the run has finished (or inside its callbacks).
    // The root line item of each inserted transaction, in item order.
    const QList<QVTLineItem *> &newInsertedLineItems() const { return m_newInsertedLineItems; }
    // Root line item's unique id → the dictionary it was made from.
    const QHash<QString, QVariantMap> &pendingLineItemsToImportDictionaryMap() const { return m_dictionaryMap; }
    const QVTImportCachedAccounts &cachedAccounts() const { return m_cachedAccounts; }
    // Set when an item could not be inserted: the run's inserts were then
    // taken back and both results are empty.
    const mirvo::Error &error() const { return m_error; }

    // Blocks the main thread until the run has finished, serving each
    // callback the moment it is sent and nothing else: no other work of the
    // thread's event loop (such as the context's own change processing)
    // touches the context while the run writes into it.
    void waitUntilFinishedServingCallbacks();

protected:
    void main() override;
    // One item into the account; the root line item.
    virtual QVTLineItem *insertItem(const QVariantMap &item);

private:
    // An item inserted and not yet handed to the delegate.
    struct StagedItem
    {
        QVTLineItem *root = nullptr;
        qsizetype index = 0;
        qsizetype categoriesMadeBefore = 0;
    };

    void run();
    void insertItems();
    // Publishes the staged items and sends their per-item callbacks in one
    // hand-over; without a callback for the last one when the run saw a
    // cancel after it. False when a cancel during the hand-over cut it short.
    bool deliverStaged(bool lastWithoutCallback);
    void publish(const StagedItem &staged);
    void takeBackStagedFrom(qsizetype first);
    void takeBackInserts();
    void deleteInsertedTransaction(QVTLineItem *root);
    // Runs the work on the main thread while this one waits; here, at once,
    // when no delegate listens.
    void handOver(const std::function<void()> &work);

    QVTPrimaryAccount *m_account = nullptr;
    QList<QVariantMap> m_itemsToImport;
    mutable std::mutex m_delegateMutex;
    std::shared_ptr<Delegate> m_delegate;
    QList<QVTLineItem *> m_newInsertedLineItems;
    QHash<QString, QVariantMap> m_dictionaryMap;
    QVTImportCachedAccounts m_cachedAccounts;
    mirvo::Error m_error;
    QList<StagedItem> m_staged;

    // The callback handed straight to a thread waiting in
    // waitUntilFinishedServingCallbacks.
    std::mutex m_handoffMutex;
    std::condition_variable m_handoffChanged;
    std::function<void()> m_handoff;
    std::atomic<bool> m_handoffPosted{false};
    bool m_waiterAttached = false;
    std::atomic<bool> m_runEnded{false};
};
