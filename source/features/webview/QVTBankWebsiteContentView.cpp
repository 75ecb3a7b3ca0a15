/*
 * Registers the factory that makes a bank browser for a source-list item. The controller is
 * returned holding only the item's address and a callback, because its package is not yet set. The
 * callback runs later, once the view is in place: it sets the accounts and the delegate, then
 * returns the site.
 */
#include "QVTBankWebsiteContentView.h"

#include "QVTBankWebsiteViewController.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"
#include "QVTContentViewControllers.h"
#include "QVTMainSourceListModel.h"
#include "entrypoints/QVTDocumentImporter.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTWebsiteInfoPackage.h"

namespace {

// The document of the package: the import road of its downloads.
QVTDocumentImporter *importerOfPackage(QVTAccountsPackage *package)
{
    // Matches by pointer identity; the cast gives null when the responder is not an importer.
    for (AccountsDocument *document : CVLDocumentController::sharedDocumentController().documents())
        if (document->accountsPackage() == package)
            return dynamic_cast<QVTDocumentImporter *>(document->importResponder());
    return nullptr;
}

} // namespace

void qvtRegisterBankWebsiteContentView()
{
    qvtSetWebsiteContentViewFactory([](const QVTSourceListItem &item) -> std::unique_ptr<QVTAccountsViewControllerBase> {
        auto controller = std::make_unique<QVTBankWebsiteViewController>();
        controller->setPendingWebsiteURL(item.uniqueId, [](QVTBankWebsiteViewController *view) {
            QVTAccountsPackage *package = view->accountsPackage();
            QVTWebsiteInfoFeaturePackage *sites = qvtWebsiteInfoPackage(package);
            // A null result leaves the view without a site.
            if (!sites)
                return std::shared_ptr<QVTWebsiteInfo>();
            view->setAccounts(package->orderedActiveSourceAccounts());
            // The importer is looked up for each download, so with no matching document the file
            // is not imported.
            view->setDelegate([package](QVTBankWebsiteViewController *, const QString &path, QVTPrimaryAccount *account) {
                if (QVTDocumentImporter *importer = importerOfPackage(package))
                    importer->importFileAtPath(path, account);
            });
            return sites->websiteInfoForURL(view->pendingWebsiteURL());
        });
        return controller;
    });
}
