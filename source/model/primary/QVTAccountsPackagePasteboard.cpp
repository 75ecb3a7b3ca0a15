// Pasteboard id lists: the unique ids of dragged or copied line items,
// source accounts and categories, looked up again by the receiving package.
#include "primary/QVTAccountsPackage.h"

#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "base/QVTFLogging.h"

using namespace mirvo;

namespace {

// A failed archive is only logged here, and whatever data the archiver handed back is returned, so
// callers learn of a failure from the data alone.
QByteArray archiveIds(const QVariantList &ids)
{
    Error error;
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(ids, &error);
    if (error)
        qCWarning(qvtfLogCategory) << "id list not archived:" << error.localizedDescription();
    return data;
}

// The ids of an id list. The data may come from another program: anything
// but an array of strings is refused, and strings are the only members kept.
QStringList unarchiveIds(const QByteArray &data)
{
    // Empty data is an ordinary case, because archiveIdsOfKind returns it when nothing matched. It
    // gives an empty list without a warning in the log.
    if (data.isEmpty())
        return {};
    Error error;
    const QVariant root = KeyedUnarchiver::unarchive(data, {QStringLiteral("NSArray")}, &error);
    // The type is tested as well as the error, since an archive can be read without an error and
    // still hold something other than a list at its root. Only a reported error is logged.
    if (error || root.metaType().id() != QMetaType::QVariantList) {
        if (error)
            qCWarning(qvtfLogCategory) << "id list not readable:" << error.localizedDescription();
        return {};
    }
    QStringList ids;
    const QVariantList members = root.toList();
    ids.reserve(members.size());
    for (const QVariant &member : members)
        if (member.metaType().id() == QMetaType::QString)
            ids.append(member.toString());
    return ids;
}

// Keeps the objects of kind T in their given order and skips the others, so a mixed selection can
// be passed in whole. With no match the result is an empty byte array rather than an archived
// empty list, which lets a caller test isEmpty() to see whether there is anything to offer.
template <typename T>
QByteArray archiveIdsOfKind(const QList<ManagedObject *> &objects)
{
    QVariantList ids;
    bool matched = false;
    for (ManagedObject *object : objects) {
        if (const auto *match = dynamic_cast<const T *>(object)) {
            ids.append(match->uniqueID());
            matched = true;
        }
    }
    return matched ? archiveIds(ids) : QByteArray();
}

} // namespace

// Unlike the two methods for mixed objects, this one archives the list even when it is empty. The
// pointers are used without a check, so the list must hold no nulls.
QByteArray QVTAccountsPackage::pasteboardLineItemIdDataForLineItems(const QList<QVTLineItem *> &lineItems)
{
    QVariantList ids;
    ids.reserve(lineItems.size());
    for (const QVTLineItem *lineItem : lineItems)
        ids.append(lineItem->uniqueID());
    return archiveIds(ids);
}

// Ids that no longer name a line item in this package's context are dropped, so the result can be
// shorter than the id list. The order of the ids is kept.
QList<QVTLineItem *> QVTAccountsPackage::lineItemsFromPasteboardLineItemIdData(const QByteArray &data)
{
    const QStringList ids = unarchiveIds(data);
    QList<QVTLineItem *> lineItems;
    lineItems.reserve(ids.size());
    for (const QString &id : ids)
        if (QVTLineItem *lineItem = QVTLineItem::lineItemForId(id, managedObjectContext()))
            lineItems.append(lineItem);
    return lineItems;
}

QByteArray QVTAccountsPackage::pasteboardPrimaryAccountIdDataForPrimaryAccounts(const QList<ManagedObject *> &objects)
{
    return archiveIdsOfKind<QVTPrimaryAccount>(objects);
}

// Accounts are looked up by unique id in the receiving package, and ids it does not know are
// passed over without an error.
QList<QVTPrimaryAccount *> QVTAccountsPackage::primaryAccountsFormPasteboardPrimaryAccountIdData(const QByteArray &data)
{
    QList<QVTPrimaryAccount *> accounts;
    for (const QString &id : unarchiveIds(data))
        if (QVTPrimaryAccount *account = primaryAccountForId(id))
            accounts.append(account);
    return accounts;
}

QByteArray QVTAccountsPackage::pasteboardCategoryIdDataForCategories(const QList<ManagedObject *> &objects)
{
    return archiveIdsOfKind<QVTCategory>(objects);
}

// Works as the account lookup does: three ids of which one is unknown here give two categories, in
// the order of the ids.
QList<QVTCategory *> QVTAccountsPackage::categoriesFormPasteboardCategoryIdData(const QByteArray &data)
{
    QList<QVTCategory *> categories;
    for (const QString &id : unarchiveIds(data))
        if (QVTCategory *category = categoryForId(id))
            categories.append(category);
    return categories;
}
