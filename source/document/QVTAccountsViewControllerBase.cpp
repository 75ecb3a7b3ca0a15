/*
 * Supplies what content controllers share: a content view and a button bar, each made on first
 * request. Both are held by QPointers, so a widget deleted along with its window reads as null and
 * is made again when next asked for. The remaining code gives neutral defaults, paints a
 * message-only view and picks the control that takes the keys.
 */
#include "QVTAccountsViewControllerBase.h"

#include "QVTPrintOperation.h"
#include "QVTResponder.h"

#include "support/QVTMKeyViewLoop.h"

#include "base/QVTFAssertionHandler.h"
#include "views/EmptyMessageDrawing.h"

#include <QPainter>

QVTAccountsViewControllerBase::~QVTAccountsViewControllerBase()
{
    // Named with its class because the subclass part is already gone here: an override of
    // releaseViews() cannot run from this destructor.
    QVTAccountsViewControllerBase::releaseViews();
}

QWidget *QVTAccountsViewControllerBase::view()
{
    if (!m_view)
        m_view = makeView();
    return m_view;
}

QVTResponder *QVTAccountsViewControllerBase::responder() const
{
    // Reads m_view rather than view(), so asking for the responder does not build the content.
    return dynamic_cast<QVTResponder *>(m_view.data());
}

QWidget *QVTAccountsViewControllerBase::buttonBarView()
{
    if (!m_buttonBar)
        m_buttonBar = makeButtonBarView();
    return m_buttonBar;
}

void QVTAccountsViewControllerBase::releaseViews()
{
    // Deleting a widget takes it out of its parent's layout as well.
    delete m_buttonBar.data();
    delete m_view.data();
}

bool QVTAccountsViewControllerBase::selectLineItem(QVTLineItem *)
{
    return false;
}

std::unique_ptr<QVTPrintOperation> QVTAccountsViewControllerBase::printOperationWithSettings(const QVariantMap &,
                                                                                             mirvo::Error *)
{
    QVTFAssert(canPrintContent(), QStringLiteral("This should never be called if canPrintContent returns NO"));
    // Null even where canPrintContent() is true, so content that prints must override this.
    return nullptr;
}

void QVTAccountsViewControllerBase::commitEditingWithCompletion(
    const std::function<void(QVTAccountsViewControllerBase *, bool)> &didCommit)
{
    // Commits synchronously: the callback has run before this returns.
    const bool committed = commitEditing();
    if (didCommit)
        didCommit(this, committed);
}

QWidget *QVTAccountsViewControllerBase::makeButtonBarView()
{
    auto *bar = new QWidget;
    bar->setFixedHeight(24);
    return bar;
}

QVTEmptyMessageView::QVTEmptyMessageView(const QString &message, QWidget *parent) : QWidget(parent), m_message(message)
{
}

void QVTEmptyMessageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    qvtmDrawEmptyMessage(painter, QRectF(rect()), m_message, Qt::white);
}

QWidget *qvtContentKeyView(QVTAccountsViewControllerBase &content)
{
    // Before its window shows, what will show counts.
    const auto takesKeys = [](const QWidget *widget) {
        return widget && widget->isVisibleTo(widget->window()) && widget->isEnabled();
    };
    if (QWidget *initial = content.initialKeyView(); takesKeys(initial))
        return initial;
    // Goes through the content before its bar, and makes either one if it does not exist yet.
    for (QWidget *area : {content.view(), content.buttonBarView()})
        for (QWidget *control : QVTMKeyViewLoop::keyViews(area))
            if (takesKeys(control))
                return control;
    return nullptr;
}
