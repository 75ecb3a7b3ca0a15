/*
 * Tests whether a document's store answers by running a count on it, and hands out a background
 * package only after that package has passed the same test.
 */
#include "QVTDocumentReadability.h"

#include "primary/QVTAccountsPackage.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

bool qvtDocumentIsReadable(QVTAccountsPackage &package, QString *failure)
{
    mirvo::ManagedObjectContext *context = package.managedObjectContext();
    mirvo::Error error;
    // The number itself does not matter: an empty store counts 0 and passes, while a negative
    // count or a set error fails.
    if (!context || context->countForFetchRequest(mirvo::FetchRequest(QStringLiteral("PrimaryAccount")), &error) < 0
        || !error.isNull()) {
        *failure = QStringLiteral("the document could not be read: %1").arg(error.localizedDescription());
        return false;
    }
    return true;
}

std::shared_ptr<QVTAccountsPackage> qvtReadableBackgroundPackage(const std::shared_ptr<QVTAccountsPackage> &package,
                                                                 QString *failure)
{
    if (!package) {
        *failure = QStringLiteral("no document");
        return nullptr;
    }
    std::shared_ptr<QVTAccountsPackage> background = package->makeBackgroundAccountsPackage();
    // The new package is tested, not the one passed in.
    if (!background || !qvtDocumentIsReadable(*background, failure))
        return nullptr;
    return background;
}
