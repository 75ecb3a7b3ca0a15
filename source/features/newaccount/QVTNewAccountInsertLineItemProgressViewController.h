/*
 * Declares a step that owns its operation queue, shares its delegate with the operation, and lets
 * callers read the item counts and the finished flag. insertLineItems() starts the work, and the
 * private callbacks then advance the state.
 */
#pragma once

#include "QVTNewAccountAssistantViewController.h"

#include "QVTImportLineItemsOperation.h"

class QProgressBar;

namespace mirvo {
class OperationQueue;
}

// Inserts the downloaded transactions into the scratch account with
// progress, then shows them for review.
class QVTNewAccountInsertLineItemProgressViewController : public QVTNewAccountAssistantViewController
{
    Q_OBJECT

public:
    QVTNewAccountInsertLineItemProgressViewController();
    // Defined in the .cpp, where OperationQueue is a complete type, as unique_ptr needs to delete
    // it.
    ~QVTNewAccountInsertLineItemProgressViewController() override;

    // The answer does not depend on the state: cancelling is refused before, during and after the
    // insertion.
    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override { return false; }
    void insertLineItems();
    quint64 numberOfItemsToImport() const { return m_numberOfItemsToImport; }
    quint64 numberOfImportedItems() const { return m_numberOfImportedItems; }
    bool finished() const { return m_finished; }

protected:
    void loadView(QWidget *view) override;

private:
    class Delegate;
    void didProcess();
    void didFinish(QVTImportLineItemsOperation &operation);

    QProgressBar *m_progress = nullptr;
    std::unique_ptr<mirvo::OperationQueue> m_operationQueue;
    std::shared_ptr<Delegate> m_delegate;
    quint64 m_numberOfItemsToImport = 0;
    quint64 m_numberOfImportedItems = 0;
    bool m_finished = false;
};
