#include "QVTTransactionEditorController.h"

#include "QVTTransactionEditorFrameView.h"

QVTTransactionEditorController::QVTTransactionEditorController() = default;

QVTTransactionEditorController::~QVTTransactionEditorController()
{
    delete m_view.data();
}

QVTTransactionEditorFrameView *QVTTransactionEditorController::view()
{
    if (!m_view)
        m_view = new QVTTransactionEditorFrameView;
    return m_view;
}

void QVTTransactionEditorController::setOriginalItem(QVTLineItem *lineItem)
{
    if (lineItem == m_originalItem)
        return;
    m_originalItem = lineItem;
    view()->showLineItem(lineItem);
}

void QVTTransactionEditorController::commitEditingWithCompletion(const std::function<void(bool)> &didCommit)
{
    const bool committed = commitEditing();
    if (didCommit)
        didCommit(committed);
}

bool QVTTransactionEditorController::showRunningBalance() const
{
    return m_view ? m_view->helper().showRunningBalance() : false;
}

void QVTTransactionEditorController::setShowRunningBalance(bool show)
{
    QVTTransactionEditorFrameView *frameView = view();
    if (frameView->helper().showRunningBalance() == show)
        return;
    frameView->helper().setShowRunningBalance(show);
    frameView->relayout();
}
