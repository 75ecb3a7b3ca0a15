/*
 * Finds the picture file for a line item in the cover flow and offers it as a derived key. The
 * account on the other side is chosen first, then its category's image id is turned into a path
 * within the package.
 */
#include "QVTLineItemCoverFlow.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTDerivedKeys.h"
#include "primary/QVTLineItem.h"

#include <mutex>

namespace QVTLineItemCoverFlow {

namespace {

const QVTAccount *otherSide(const QVTLineItem &lineItem)
{
    const QList<QVTLineItem *> others = lineItem.orderedSiblingLineItems();
    if (others.size() == 1)
        return others.first()->account();
    // With others of 30, -20, -50 and -50 this picks the first -50, as the comparison is strict.
    // If no amount is negative, there is no other side.
    const QVTLineItem *smallest = nullptr;
    for (const QVTLineItem *other : others) {
        const mirvo::Decimal amount = other->accountAmount();
        if (amount < mirvo::Decimal(0) && (!smallest || amount < smallest->accountAmount()))
            smallest = other;
    }
    return smallest ? smallest->account() : nullptr;
}

QVariant displayImagePathKey(const QVTLineItem &lineItem)
{
    const QString path = displayImagePath(lineItem);
    // No picture is answered as an invalid variant, so readers of the key need not test for an
    // empty path.
    return path.isEmpty() ? QVariant() : QVariant(path);
}

} // namespace

QString displayImagePath(const QVTLineItem &lineItem)
{
    const auto *category = dynamic_cast<const QVTCategory *>(otherSide(lineItem));
    if (!category || category->accountRole() != 2)
        return QString();
    // An empty id would name the group folder itself, a path-like one a file elsewhere.
    const QString imageID = QVTCategory::sanitizedImageID(category->imageID());
    QVTAccountsPackage *package = category->accountsPackage();
    if (imageID.isEmpty() || !package)
        return QString();
    return package->readablePathForPackageFile(
        package->packageURLForFileName(imageID, QString::fromLatin1(kQVTCategoryImagesGroup), false));
}

void registerCoverFlowKeys()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QVTDerivedKeys<QVTLineItem>::add(QStringLiteral("displayImagePath"), displayImagePathKey);
    });
}

} // namespace QVTLineItemCoverFlow
