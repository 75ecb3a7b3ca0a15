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

#include <chrono>
#include <condition_variable>
#include <exception>
#include <set>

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

// Holds the context for the run: no other run in it, lent to the run's
// thread, undo off, the account's line items in one batch. Undone in
// reverse, however the run ends.
class RunScope
{
public:
    RunScope(QVTPrimaryAccount &account, mirvo::ManagedObjectContext &context)
        : m_account(account), m_context(context), m_gate(context), m_lent(context)
    {
        if (mirvo::UndoManager *undo = m_context.undoManager())
            undo->disableUndoRegistration();
        m_account.beginEditingLineItems();
    }

    ~RunScope()
    {
        m_account.endEditingLineItems();
        if (mirvo::UndoManager *undo = m_context.undoManager())
            undo->enableUndoRegistration();
    }

    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

private:
    struct GateEntry
    {
        explicit GateEntry(const mirvo::ManagedObjectContext &context) : context(context)
        {
            ContextGate::shared().enter(&context);
        }
        ~GateEntry() { ContextGate::shared().leave(&context); }
        const mirvo::ManagedObjectContext &context;
    };

    QVTPrimaryAccount &m_account;
    mirvo::ManagedObjectContext &m_context;
    GateEntry m_gate;
    mirvo::ContextWorkerScope m_lent;
};

// How much work one hand-over of per-item callbacks covers: short enough
// that progress moves smoothly (a frame or so), long enough that the two
// threads' wake-ups, which take milliseconds on a busy machine, cost
// little beside the inserts.
constexpr auto kHandOverSpan = std::chrono::milliseconds(20);
constexpr qsizetype kHandOverItems = 5000;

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
    mirvo::notifyBlockingWaiters();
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
    handOver([this] {
        if (const std::shared_ptr<Delegate> current = delegate())
            current->insertLineItemsOperationDidFinish(*this);
    });
}

QVTLineItem *QVTImportLineItemsOperation::insertItem(const QVariantMap &item)
{
    return QVTPrimaryAccountImport::insertNewTransactionFromImportDictionary(*m_account, item, m_cachedAccounts);
}

void QVTImportLineItemsOperation::insertItems()
{
    using Clock = std::chrono::steady_clock;
    auto handOverDue = Clock::now() + QVTImportLineItemsOperationDetail::kHandOverSpan;
    const qsizetype count = m_itemsToImport.size();
    m_cachedAccounts.noteBookings(m_itemsToImport);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype categoriesMade = m_cachedAccounts.madeCategories().size();
        m_staged.append({insertItem(m_itemsToImport.at(i)), i, categoriesMade});
        if (isCancelled()) {
            deliverStaged(true);
            return;
        }
        if (i + 1 == count || m_staged.size() >= QVTImportLineItemsOperationDetail::kHandOverItems
            || Clock::now() >= handOverDue) {
            if (!deliverStaged(false))
                return;
            handOverDue = Clock::now() + QVTImportLineItemsOperationDetail::kHandOverSpan;
        }
    }
}

bool QVTImportLineItemsOperation::deliverStaged(bool lastWithoutCallback)
{
    qsizetype published = 0;
    bool cut = false;
    handOver([&] {
        for (const StagedItem &staged : std::as_const(m_staged)) {
            publish(staged);
            ++published;
            if (published == m_staged.size() && lastWithoutCallback)
                break;
            // A cancel the run has not seen came during this hand-over: as if
            // it had come while this item was inserted.
            if (!lastWithoutCallback && isCancelled()) {
                cut = true;
                break;
            }
            if (const std::shared_ptr<Delegate> current = delegate())
                current->insertLineItemsOperationDidProcess(*this);
        }
    });
    if (cut)
        takeBackStagedFrom(published);
    m_staged.clear();
    return !cut;
}

void QVTImportLineItemsOperation::publish(const StagedItem &staged)
{
    if (!staged.root)
        return;
    m_newInsertedLineItems.append(staged.root);
    m_dictionaryMap.insert(staged.root->uniqueID(), m_itemsToImport.at(staged.index));
}

void QVTImportLineItemsOperation::takeBackStagedFrom(qsizetype first)
{
    if (first >= m_staged.size())
        return;
    for (qsizetype k = first; k < m_staged.size(); ++k)
        deleteInsertedTransaction(m_staged.at(k).root);
    // Deepest first, so no parent goes before its children.
    const QList<QVTCategory *> made = m_cachedAccounts.takeMadeCategoriesFrom(m_staged.at(first).categoriesMadeBefore);
    for (auto it = made.crbegin(); it != made.crend(); ++it)
        if (!(*it)->isDeleted())
            m_account->managedObjectContext()->deleteObject(*it);
    m_staged.resize(first);
}

void QVTImportLineItemsOperation::deleteInsertedTransaction(QVTLineItem *root)
{
    QVTTransaction *transaction = root ? root->transaction() : nullptr;
    if (!transaction || transaction->isDeleted())
        return;
    if (QVTAccountsPackage *package = m_account->accountsPackage())
        package->deleteTransaction(transaction);
    else
        QVTAccountsPackage::deleteTransactionInContext(transaction, nullptr);
}

void QVTImportLineItemsOperation::takeBackInserts()
{
    for (QVTLineItem *root : std::as_const(m_newInsertedLineItems))
        deleteInsertedTransaction(root);
    for (const StagedItem &staged : std::as_const(m_staged))
        deleteInsertedTransaction(staged.root);
    // Deepest first, so no parent goes before its children.
    const QList<QVTCategory *> &made = m_cachedAccounts.madeCategories();
    for (auto it = made.crbegin(); it != made.crend(); ++it)
        if (!(*it)->isDeleted())
            m_account->managedObjectContext()->deleteObject(*it);
    m_newInsertedLineItems.clear();
    m_dictionaryMap.clear();
    m_staged.clear();
    m_cachedAccounts.clear();
}

void QVTImportLineItemsOperation::handOver(const std::function<void()> &work)
{
    if (!delegate()) {
        work();
        return;
    }
    {
        std::unique_lock lock(m_handoffMutex);
        if (m_waiterAttached) {
            m_handoff = work;
            m_handoffPosted.store(true);
            lock.unlock();
            mirvo::notifyBlockingWaiters();
            lock.lock();
            m_handoffChanged.wait(lock, [this] { return !m_handoffPosted.load(); });
            return;
        }
    }
    mirvo::performOnMainThread(work, true);
}

void QVTImportLineItemsOperation::waitUntilFinishedServingCallbacks()
{
    {
        std::lock_guard lock(m_handoffMutex);
        m_waiterAttached = true;
    }
    for (;;) {
        // Also serves a hand-over sent through the event loop before this
        // wait began, and returns for a run that never started.
        mirvo::waitServingBlockingCalls([this] { return m_handoffPosted.load() || m_runEnded.load() || isFinished(); });
        std::function<void()> work;
        {
            std::lock_guard lock(m_handoffMutex);
            if (!m_handoffPosted.load())
                break;
            work = std::move(m_handoff);
            m_handoff = nullptr;
        }
        work();
        {
            std::lock_guard lock(m_handoffMutex);
            m_handoffPosted.store(false);
        }
        m_handoffChanged.notify_all();
    }
    {
        std::lock_guard lock(m_handoffMutex);
        m_waiterAttached = false;
    }
    waitUntilFinished();
}
