#include "QVTContentViewControllers.h"

#include "QVTAccountViewController.h"
#include "QVTCategoriesViewController.h" // categories content view
#include "QVTMainSourceListModel.h"
#include "QVTSecuritiesViewController.h" // securities view
#include "QVTTransactionTemplateViewController.h" // the three template lists

#include "primary/QVTAccountModelErrors.h"

QVTPendingContentViewController::QVTPendingContentViewController(const QString &title, const QString &contentId,
                                                                 bool answersSearch)
    : m_title(title), m_contentId(contentId), m_answersSearch(answersSearch)
{
}

std::unique_ptr<QVTAccountsViewControllerBase> QVTPendingContentViewController::viewControllerForChildWindow() const
{
    if (m_contentId.isEmpty())
        return nullptr;
    auto copy = std::make_unique<QVTPendingContentViewController>(m_title, m_contentId, m_answersSearch);
    copy->setAccountsPackage(accountsPackageShared());
    return copy;
}

QWidget *QVTPendingContentViewController::makeView()
{
    auto *view = new QVTEmptyMessageView(qvtLocalizedString(QStringLiteral("The %1 view is not available yet")).arg(m_title));
    view->setObjectName(QStringLiteral("pendingContentView"));
    return view;
}

namespace {
QVTWebsiteContentViewFactory &websiteContentViewFactory()
{
    static QVTWebsiteContentViewFactory factory;
    return factory;
}
} // namespace

void qvtSetWebsiteContentViewFactory(QVTWebsiteContentViewFactory factory)
{
    websiteContentViewFactory() = std::move(factory);
}

std::unique_ptr<QVTAccountsViewControllerBase> qvtMakeContentViewController(const QVTSourceListItem &item)
{
    switch (item.kind) {
    case QVTSourceListItemKind::Account:
        return qvtMakeAccountContentViewController(item.account);
    case QVTSourceListItemKind::Categories: // categories content view
        return std::make_unique<QVTCategoriesViewController>();
    case QVTSourceListItemKind::Securities:
        return std::make_unique<QVTSecuritiesViewController>();
    case QVTSourceListItemKind::TransactionTemplates:
        return std::make_unique<QVTTransactionTemplateViewController>(0);
    case QVTSourceListItemKind::ScheduledTransactions:
        return std::make_unique<QVTTransactionTemplateViewController>(1);
    case QVTSourceListItemKind::ImportRules:
        return std::make_unique<QVTTransactionTemplateViewController>(2);
    case QVTSourceListItemKind::SyncSettings:
        // Sync settings never open in a window of their own.
        return std::make_unique<QVTPendingContentViewController>(item.title, QString(), false);
    case QVTSourceListItemKind::Website:
        if (websiteContentViewFactory())
            return websiteContentViewFactory()(item);
        // Without the bank browser the row says so; its address is its identifier.
        return std::make_unique<QVTPendingContentViewController>(item.title, item.uniqueId, false);
    case QVTSourceListItemKind::Heading:
    case QVTSourceListItemKind::Report:
    case QVTSourceListItemKind::Budget:
        break;
    }
    return nullptr;
}

std::unique_ptr<QVTAccountsViewControllerBase> qvtMakeAccountContentViewController(QVTPrimaryAccount *account)
{
    return std::make_unique<QVTAccountViewController>(account);
}
