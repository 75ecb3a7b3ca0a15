/*
 * Runs the insertion of the downloaded transactions as a queued operation and moves a progress bar
 * along with it. insertLineItems() builds the operation and, if need be, the queue; the operation
 * reports back through Delegate, which forwards to didProcess() for the count and to didFinish()
 * for the change of step. The user has nothing to press here: Continue stays disabled, and
 * didFinish() pushes the review step itself.
 */
#include "QVTNewAccountInsertLineItemProgressViewController.h"

#include "QVTNewAccountTransactionsViewController.h"

#include "QVTNewAccountDownloadedItems.h"

#include "QVTImportLineItemsOperation.h"
#include "runloop/OperationQueue.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

// The operation is given a shared pointer to this object, so a callback may come when the step is
// gone. The QPointer is null by then and the call does nothing.
class QVTNewAccountInsertLineItemProgressViewController::Delegate : public QVTNewAccountInsertLineItemsOperationDelegate
{
public:
    explicit Delegate(QVTNewAccountInsertLineItemProgressViewController *step) : m_step(step) {}
    void insertLineItemsOperationDidProcess(QVTImportLineItemsOperation &) override
    {
        if (m_step)
            m_step->didProcess();
    }
    void insertLineItemsOperationDidFinish(QVTImportLineItemsOperation &operation) override
    {
        if (m_step)
            m_step->didFinish(operation);
    }

private:
    QPointer<QVTNewAccountInsertLineItemProgressViewController> m_step;
};

QVTNewAccountInsertLineItemProgressViewController::QVTNewAccountInsertLineItemProgressViewController() = default;

QVTNewAccountInsertLineItemProgressViewController::~QVTNewAccountInsertLineItemProgressViewController()
{
    // Queued work is cancelled with the step that shows its progress.
    if (m_operationQueue)
        m_operationQueue->cancelAllOperations();
}

void QVTNewAccountInsertLineItemProgressViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(new QLabel(tr("Adding the downloaded transactions…")));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("progress"));
    layout->addWidget(m_progress);
    layout->addStretch(1);
    makeButtonBar(false, tr("Continue"))->setEnabled(false);
}

void QVTNewAccountInsertLineItemProgressViewController::insertLineItems()
{
    const auto info = newAccountSetupInfo();
    if (!info || !info->scratchPadAccount)
        return;
    // Has the widgets built first, since m_progress is set in loadView() and used just below.
    view();
    m_numberOfItemsToImport = quint64(info->importDictionaries.size());
    // An empty list gives the range 0 to 0, which QProgressBar draws as a busy bar; 25 items give
    // 0 to 25, one step for each didProcess().
    m_progress->setRange(0, int(info->importDictionaries.size()));
    m_delegate = std::make_shared<Delegate>(this);
    auto operation = QVTNewAccountDownloadedItems::makeInsertOperation(*info, m_delegate);
    if (!m_operationQueue) {
        m_operationQueue = std::make_unique<mirvo::OperationQueue>();
        m_operationQueue->setMaxConcurrentOperationCount(1);
    }
    m_operationQueue->addOperation(operation);
}

void QVTNewAccountInsertLineItemProgressViewController::didProcess()
{
    ++m_numberOfImportedItems;
    if (m_progress)
        m_progress->setValue(int(m_numberOfImportedItems));
}

void QVTNewAccountInsertLineItemProgressViewController::didFinish(QVTImportLineItemsOperation &operation)
{
    m_finished = true;
    auto review = std::make_unique<QVTNewAccountTransactionsViewController>();
    // push() takes over ownership, so from here on this QPointer tells whether the new step still
    // exists.
    QPointer<QVTNewAccountTransactionsViewController> pushed = review.get();
    push(std::move(review));
    if (!pushed)
        return;
    // The map is handed over before the items are shown, so that it is in place when the list is
    // built.
    pushed->setOriginalToPendingMappingDictionary(operation.pendingLineItemsToImportDictionaryMap());
    pushed->showPendingLineItems();
}
