#include "QVTNeatReceiptsUtility.h"

namespace {

std::unique_ptr<QVTNeatReceiptsUtility> &installedUtility()
{
    static std::unique_ptr<QVTNeatReceiptsUtility> utility = std::make_unique<QVTNeatReceiptsUtility>();
    return utility;
}

} // namespace

QVTNeatReceiptsUtility &QVTNeatReceiptsUtility::shared()
{
    return *installedUtility();
}

std::unique_ptr<QVTNeatReceiptsUtility> QVTNeatReceiptsUtility::setShared(std::unique_ptr<QVTNeatReceiptsUtility> utility)
{
    std::unique_ptr<QVTNeatReceiptsUtility> previous = std::move(installedUtility());
    installedUtility() = utility ? std::move(utility) : std::make_unique<QVTNeatReceiptsUtility>();
    return previous;
}

bool QVTNeatReceiptsUtility::validNeatReceiptsFilePaths(const QStringList &) const
{
    // Stand-in: receipt information is read by the import subsystem, which is not here yet.
    return false;
}

QList<QVTLineItem *> QVTNeatReceiptsUtility::insertLineItemsInAccount(QVTPrimaryAccount *, const QStringList &) const
{
    // Stand-in: without the receipt reader no receipt becomes a transaction.
    return {};
}
