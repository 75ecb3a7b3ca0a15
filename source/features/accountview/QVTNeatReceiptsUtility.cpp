/*
 * Keeps one replaceable receipt utility for the process and passes its questions on to the receipt
 * reader. Callers go through shared(), and setShared() swaps what they reach.
 */
#include "QVTNeatReceiptsUtility.h"

#include "receipts/QVTNeatReceipts.h"

namespace {

std::unique_ptr<QVTNeatReceiptsUtility> &installedUtility()
{
    // Made on first use, so the order of static initialization does not matter.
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
    // The holder is null from here until the next line fills it; shared() must not be called in
    // between.
    std::unique_ptr<QVTNeatReceiptsUtility> previous = std::move(installedUtility());
    installedUtility() = utility ? std::move(utility) : std::make_unique<QVTNeatReceiptsUtility>();
    return previous;
}

bool QVTNeatReceiptsUtility::validNeatReceiptsFilePaths(const QStringList &paths) const
{
    return QVTNeatReceipts::validNeatReceiptsFilePaths(paths);
}

QList<QVTLineItem *> QVTNeatReceiptsUtility::insertLineItemsInAccount(QVTPrimaryAccount *account,
                                                                      const QStringList &paths) const
{
    if (!account)
        return {};
    return QVTNeatReceipts::insertLineItemsInAccount(*account, paths);
}
