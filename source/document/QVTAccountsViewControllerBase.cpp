#include "QVTAccountsViewControllerBase.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTPrimaryAccount.h"

#include <QLabel>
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

QWidget *QVTAccountViewController::makeView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("accountView"));
    auto *layout = new QVBoxLayout(view);
    auto *label = new QLabel(view);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    label->setPalette(palette);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
    label->setText(m_account ? m_account->name()
                             : qvtLocalizedString(QStringLiteral("Select an account to see its transactions")));
    layout->addWidget(label);
    return view;
}
