#include "QVTAccountsViewControllerBase.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTPrimaryAccount.h"

#include "views/EmptyMessageDrawing.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

QVTAccountsViewControllerBase::~QVTAccountsViewControllerBase()
{
    releaseViews();
}

QWidget *QVTAccountsViewControllerBase::view()
{
    if (!m_view)
        m_view = makeView();
    return m_view;
}

QWidget *QVTAccountsViewControllerBase::buttonBarView()
{
    if (!m_buttonBar)
        m_buttonBar = makeButtonBarView();
    return m_buttonBar;
}

void QVTAccountsViewControllerBase::releaseViews()
{
    delete m_view.data();
    delete m_buttonBar.data();
}

QWidget *QVTAccountsViewControllerBase::makeButtonBarView()
{
    auto *bar = new QWidget;
    bar->setFixedHeight(24);
    return bar;
}

QString QVTAccountViewController::viewControllerContentId() const
{
    return m_account ? m_account->uniqueID() : QString();
}

QString QVTAccountViewController::windowTitleDisplayName() const
{
    return m_account ? m_account->name() : QString();
}

QByteArray QVTAccountViewController::saveViewState() const
{
    return m_searchString.isEmpty() ? QByteArray() : m_searchString.toUtf8();
}

void QVTAccountViewController::loadViewState(const QByteArray &state)
{
    m_searchString = QString::fromUtf8(state);
}

std::unique_ptr<QVTAccountsViewControllerBase> QVTAccountViewController::viewControllerForChildWindow() const
{
    if (!m_account)
        return nullptr;
    auto copy = std::make_unique<QVTAccountViewController>(m_account);
    copy->setAccountsPackage(accountsPackageShared());
    copy->m_searchString = m_searchString;
    return copy;
}

QWidget *QVTAccountViewController::makeView()
{
    auto *view = new QVTEmptyMessageView(
        m_account ? qvtLocalizedString(QStringLiteral("The register of %1 is not available yet")).arg(m_account->name())
                  : qvtLocalizedString(QStringLiteral("No Account Selected")));
    view->setObjectName(QStringLiteral("accountView"));
    return view;
}

QVTEmptyMessageView::QVTEmptyMessageView(const QString &message, QWidget *parent) : QWidget(parent), m_message(message)
{
}

void QVTEmptyMessageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    qvtmDrawEmptyMessage(painter, QRectF(rect()), m_message, Qt::white);
}
