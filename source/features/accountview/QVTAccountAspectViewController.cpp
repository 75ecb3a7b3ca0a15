/*
 * Supplies what an account aspect does when its subclass adds nothing: the view is built on first
 * request through makeView(), selecting and editing are refused, and printing lists the visible
 * line items under the account's name.
 */
#include "QVTAccountAspectViewController.h"

#include "QVTRegisterReportPrintOperation.h"

#include "primary/QVTPrimaryAccount.h"

QVTAccountAspectViewController::~QVTAccountAspectViewController()
{
    // The QPointer is null once a parent widget has deleted the view, so it is not deleted twice.
    delete m_view.data();
}

QWidget *QVTAccountAspectViewController::view()
{
    if (!m_view)
        m_view = makeView();
    return m_view;
}

void QVTAccountAspectViewController::releaseViews()
{
    delete m_view.data();
    m_visibleLineItems.clear();
    // The package is kept; account and line items must be set again for the next view.
    m_account = nullptr;
}

bool QVTAccountAspectViewController::selectLineItems(const QList<QVTLineItem *> &)
{
    return false;
}

bool QVTAccountAspectViewController::beginEditingLineItem(QVTLineItem *, bool)
{
    return false;
}

bool QVTAccountAspectViewController::saveState(QVariantMap &) const
{
    return false;
}

void QVTAccountAspectViewController::loadState(const QVariantMap &)
{
}

void QVTAccountAspectViewController::commitEditingWithCompletion(const std::function<void(bool)> &didCommit)
{
    const bool committed = commitEditing();
    // An empty callback is allowed; the commit has run all the same.
    if (didCommit)
        didCommit(committed);
}

std::unique_ptr<QVTPrintOperation> QVTAccountAspectViewController::printOperationWithSettings(const QVariantMap &settings,
                                                                                             mirvo::Error *)
{
    return std::make_unique<QVTRegisterReportPrintOperation>(qvtPrintInfoFromPrintSettings(settings),
                                                             m_account ? m_account->name() : QString(),
                                                             lineItemsForPrintedTransactionList());
}
