/*
 * Maps source-list row kinds to functions that build their content views, and supplies a plain
 * message view for rows without a view of their own. Registration only stores the functions; a
 * view is built when a row's content is asked for through QVTDocumentFeatures. Website rows go
 * through a replaceable factory, which is looked up each time such a row is built.
 */
#include "QVTContentViewControllers.h"

#include "QVTAccountViewController.h"
#include "QVTCategoriesViewController.h" // categories content view
#include "QVTDocumentFeatures.h"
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
    // An empty identifier means the content has no child window; sync settings are registered that
    // way.
    if (m_contentId.isEmpty())
        return nullptr;
    // The copy gets the title, identifier, search flag and package, but not the current search
    // text, so a child window starts with an empty search.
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
    // Built on first use and empty until a factory is set, which the Website entry tests before
    // calling it.
    static QVTWebsiteContentViewFactory factory;
    return factory;
}
} // namespace

void qvtSetWebsiteContentViewFactory(QVTWebsiteContentViewFactory factory)
{
    // A later call replaces the earlier factory, and an empty function brings the pending view
    // back. It may run before or after registration.
    websiteContentViewFactory() = std::move(factory);
}

void qvtRegisterContentViewControllers(QVTDocumentFeatures &features)
{
    using Kind = QVTSourceListItemKind;
    using Content = std::unique_ptr<QVTAccountsViewControllerBase>;
    features.contentViews[Kind::Account] = [](const QVTSourceListItem &item) -> Content {
        return std::make_unique<QVTAccountViewController>(item.account);
    };
    features.contentViews[Kind::Categories] = [](const QVTSourceListItem &) -> Content { // categories content view
        return std::make_unique<QVTCategoriesViewController>();
    };
    features.contentViews[Kind::Securities] = [](const QVTSourceListItem &) -> Content {
        return std::make_unique<QVTSecuritiesViewController>();
    };
    features.contentViews[Kind::TransactionTemplates] = [](const QVTSourceListItem &) -> Content {
        // The number picks which template list the shared controller shows: 0 for templates, 1 for
        // scheduled transactions, 2 for import rules.
        return std::make_unique<QVTTransactionTemplateViewController>(0);
    };
    features.contentViews[Kind::ScheduledTransactions] = [](const QVTSourceListItem &) -> Content {
        return std::make_unique<QVTTransactionTemplateViewController>(1);
    };
    features.contentViews[Kind::ImportRules] = [](const QVTSourceListItem &) -> Content {
        return std::make_unique<QVTTransactionTemplateViewController>(2);
    };
    features.contentViews[Kind::SyncSettings] = [](const QVTSourceListItem &item) -> Content {
        // Sync settings never open in a window of their own.
        return std::make_unique<QVTPendingContentViewController>(item.title, QString(), false);
    };
    features.contentViews[Kind::Website] = [](const QVTSourceListItem &item) -> Content {
        // Asked at each call rather than captured, so a factory set after registration still takes
        // effect.
        if (websiteContentViewFactory())
            return websiteContentViewFactory()(item);
        // Without the bank browser the row says so; its address is its identifier.
        return std::make_unique<QVTPendingContentViewController>(item.title, item.uniqueId, false);
    };
    // Headings, reports and budgets have no content yet.
}

std::unique_ptr<QVTAccountsViewControllerBase> qvtMakeContentViewController(const QVTSourceListItem &item)
{
    return QVTDocumentFeatures::shared().makeContentViewController(item);
}

std::unique_ptr<QVTAccountsViewControllerBase> qvtMakeAccountContentViewController(QVTPrimaryAccount *account)
{
    return QVTDocumentFeatures::shared().makeAccountContentViewController(account);
}
