#include "QVTImportLineItemsOperation.h"

#include "QVTImportLogging.h"
#include "QVTPrimaryAccountImport.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "runloop/ThreadCalls.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <condition_variable>
#include <exception>
#include <set>
#include <thread>

namespace QVTImportLineItemsOperationDetail {

// The contexts a run is working in. A review cancels its earlier run and
// queues a new one at once; on a queue several wide both would otherwise
// write into the same scratch pad at the same time.
class ContextGate
{
public:
    static ContextGate &shared()
    {
        static ContextGate gate;
        return gate;
    }

    void enter(const mirvo::ManagedObjectContext *context)
    {
        std::unique_lock lock(m_mutex);
        m_released.wait(lock, [&] { return !m_busy.contains(context); });
        m_busy.insert(context);
    }

    void leave(const mirvo::ManagedObjectContext *context)
    {
        {
            std::lock_guard lock(m_mutex);
            m_busy.erase(context);
        }
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::set<const mirvo::ManagedObjectContext *> m_busy;
};

// Holds the context for the run: no other run in it, undo off, the
// account's line items in one batch. Undone in reverse, however the run ends.
class RunScope
{
public:
    RunScope(QVTPrimaryAccount &account, mirvo::ManagedObjectContext &context)
        : m_account(account), m_context(context)
    {
        ContextGate::shared().enter(&m_context);
        if (mirvo::UndoManager *undo = m_context.undoManager())
            undo->disableUndoRegistration();
        m_account.beginEditingLineItems();
    }

    ~RunScope()
    {
        m_account.endEditingLineItems();
        if (mirvo::UndoManager *undo = m_context.undoManager())
            undo->enableUndoRegistration();
        ContextGate::shared().leave(&m_context);
    }

    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

private:
    QVTPrimaryAccount &m_account;
    mirvo::ManagedObjectContext &m_context;
};

// Yields while the condition holds, for at most a fraction of a millisecond.
template <typename Condition>
void spinWhile(Condition condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (condition() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

} // namespace QVTImportLineItemsOperationDetail

std::shared_ptr<QVTImportLineItemsOperation::Delegate> QVTImportLineItemsOperation::delegate() const
{
    std::lock_guard lock(m_delegateMutex);
    return m_delegate;
}

void QVTImportLineItemsOperation::setDelegate(std::shared_ptr<Delegate> delegate)
{
    std::lock_guard lock(m_delegateMutex);
    m_delegate = std::move(delegate);
}

void QVTImportLineItemsOperation::main()
{
    run();
    {
        std::lock_guard lock(m_handoffMutex);
        m_runEnded.store(true);
    }
    m_handoffChanged.notify_all();
}

void QVTImportLineItemsOperation::run()
{
    if (isCancelled() || !m_account || !m_account->managedObjectContext())
        return;
    {
        QVTImportLineItemsOperationDetail::RunScope scope(*m_account, *m_account->managedObjectContext());
        try {
            insertItems();
        } catch (const std::exception &exception) {
            qCWarning(qvtImportLog).noquote() << QStringLiteral("Import opertation exception: %1")
                                                     .arg(QString::fromLocal8Bit(exception.what()));
            // Half a statement is worse than none: the caller would store it.
            takeBackInserts();
            m_error = mirvo::Error(QString::fromLatin1(kQVTImportErrorDomain), QVTImportInsertionFailed,
                                   QStringLiteral("The imported items could not be inserted: %1")
                                       .arg(QString::fromLocal8Bit(exception.what())));
        }
    }
    sendToDelegate(&Delegate::insertLineItemsOperationDidFinish);
}

QVTLineItem *QVTImportLineItemsOperation::insertItem(const QVariantMap &item)
{
    return QVTPrimaryAccountImport::insertNewTransactionFromImportDictionary(*m_account, item, m_cachedAccounts);
}

void QVTImportLineItemsOperation::insertItems()
{
    for (const QVariantMap &item : std::as_const(m_itemsToImport)) {
        if (QVTLineItem *root = insertItem(item)) {
            m_newInsertedLineItems.append(root);
            m_dictionaryMap.insert(root->uniqueID(), item);
        }
        if (isCancelled())
            break;
        sendToDelegate(&Delegate::insertLineItemsOperationDidProcess);
    }
}

void QVTImportLineItemsOperation::takeBackInserts()
{
    QVTAccountsPackage *package = m_account->accountsPackage();
    for (QVTLineItem *root : std::as_const(m_newInsertedLineItems)) {
        if (QVTTransaction *transaction = root->transaction(); transaction && !transaction->isDeleted()) {
            if (package)
                package->deleteTransaction(transaction);
            else
                QVTAccountsPackage::deleteTransactionInContext(transaction, nullptr);
        }
    }
    // Deepest first, so no parent goes before its children.
    const QList<QVTCategory *> &made = m_cachedAccounts.madeCategories();
    for (auto it = made.crbegin(); it != made.crend(); ++it)
        if (!(*it)->isDeleted())
            m_account->managedObjectContext()->deleteObject(*it);
    m_newInsertedLineItems.clear();
    m_dictionaryMap.clear();
    m_cachedAccounts.clear();
}

void QVTImportLineItemsOperation::sendToDelegate(void (Delegate::*callback)(QVTImportLineItemsOperation &))
{
    if (!delegate())
        return;
    auto deliver = [this, callback] {
        // Looked up again here: the main thread may have detached it meanwhile.
        if (const std::shared_ptr<Delegate> current = delegate())
            (current.get()->*callback)(*this);
    };
    {
        std::unique_lock lock(m_handoffMutex);
        if (m_waiterAttached) {
            m_handoff = deliver;
            m_handoffPosted.store(true);
            m_handoffChanged.notify_all();
            lock.unlock();
            // A callback is short: watch for its end a moment before
            // sleeping, as waking a sleeping thread takes longer than it.
            QVTImportLineItemsOperationDetail::spinWhile([this] { return m_handoffPosted.load(); });
            lock.lock();
            m_handoffChanged.wait(lock, [this] { return !m_handoffPosted.load(); });
            return;
        }
    }
    mirvo::performOnMainThread(deliver, true);
}

void QVTImportLineItemsOperation::waitUntilFinishedServingCallbacks()
{
    const auto ended = [this] { return m_runEnded.load() || isFinished(); };
    std::unique_lock lock(m_handoffMutex);
    m_waiterAttached = true;
    while (!ended()) {
        lock.unlock();
        // The next item is usually inserted within this moment.
        QVTImportLineItemsOperationDetail::spinWhile([&] { return !m_handoffPosted.load() && !ended(); });
        lock.lock();
        // The timeout also serves a callback sent through the event loop
        // before this wait began, and notices a run that never started.
        m_handoffChanged.wait_for(lock, std::chrono::milliseconds(5),
                                  [&] { return m_handoffPosted.load() || ended(); });
        if (m_handoffPosted.load()) {
            const std::function<void()> work = m_handoff;
            lock.unlock();
            work();
            lock.lock();
            m_handoff = nullptr;
            m_handoffPosted.store(false);
            m_handoffChanged.notify_all();
        } else {
            lock.unlock();
            mirvo::runPendingBlockingCalls();
            lock.lock();
        }
    }
    m_waiterAttached = false;
    lock.unlock();
    waitUntilFinished();
}
