#include "QVTDocumentFeatures.h"

#include "QVTAccountsViewControllerBase.h"

QVTDocumentFeatures &QVTDocumentFeatures::shared()
{
    static QVTDocumentFeatures features;
    return features;
}

std::unique_ptr<QVTAccountsViewControllerBase>
QVTDocumentFeatures::makeContentViewController(const QVTSourceListItem &item) const
{
    const auto factory = contentViews.find(item.kind);
    if (factory == contentViews.end() || !factory->second)
        return nullptr;
    return factory->second(item);
}

std::unique_ptr<QVTAccountsViewControllerBase>
QVTDocumentFeatures::makeAccountContentViewController(QVTPrimaryAccount *account) const
{
    QVTSourceListItem item;
    item.kind = QVTSourceListItemKind::Account;
    item.account = account;
    return makeContentViewController(item);
}
