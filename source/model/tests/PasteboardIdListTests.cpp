// Id lists of line items, source accounts and categories on the pasteboard.
#include "TransportTestSupport.h"

#include "primary/QVTGroupAccount.h"

#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"

using namespace mirvo;

namespace {

class PasteboardIdListTest : public TransportTest
{
};

// The root must decode as an NSArray without an error, so a broken archive fails here with its
// message and not just as an unequal list in the caller.
QVariant unarchived(const QByteArray &data)
{
    Error error;
    const QVariant root = KeyedUnarchiver::unarchive(data, {QStringLiteral("NSArray")}, &error);
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    return root;
}

} // namespace

TEST_F(PasteboardIdListTest, LineItemsInTheOrderGivenAndLookedUpInAnotherPackage)
{
    QVTPrimaryAccount *checking = account("Checking");
    QVTLineItem *a = book(checking, dayAt(2026, 1, 1), "10");
    QVTLineItem *b = book(checking, dayAt(2026, 1, 2), "20");
    ASSERT_TRUE(save(*package));

    // b is given twice and ahead of the older a, so sorting by date or dropping duplicates would
    // both show in the comparisons below.
    const QByteArray data = package->pasteboardLineItemIdDataForLineItems({b, a, b});
    EXPECT_EQ(unarchived(data), QVariant(QVariantList{b->uniqueID(), a->uniqueID(), b->uniqueID()}));
    EXPECT_EQ(package->lineItemsFromPasteboardLineItemIdData(data), QList<QVTLineItem *>({b, a, b}));
    EXPECT_FALSE(package->pasteboardLineItemIdDataForLineItems({}).isEmpty()); // always data
    EXPECT_TRUE(package->lineItemsFromPasteboardLineItemIdData(package->pasteboardLineItemIdDataForLineItems({})).isEmpty());

    // A scratch pad over the same store finds its own objects for the ids.
    auto scratch = package->makeScratchPadAccountsPackage();
    // Only ids travel in the data, so the scratch pad resolves them against its own context. It
    // can find them because the line items were saved to the store above; the pointers differ from
    // a and b, which is why ids are compared.
    const QList<QVTLineItem *> there = scratch->lineItemsFromPasteboardLineItemIdData(data);
    ASSERT_EQ(there.size(), 3);
    EXPECT_EQ(there[0]->uniqueID(), b->uniqueID());
    EXPECT_EQ(there[0]->managedObjectContext(), scratch->managedObjectContext());

    // Another document knows none of them; unknown and deleted ids are skipped.
    auto other = makeDocument(QStringLiteral("Other.mirvodoc"));
    EXPECT_TRUE(other->lineItemsFromPasteboardLineItemIdData(data).isEmpty());
    const QByteArray withUnknown =
        KeyedArchiver::archivedDataWithRootObject(QVariantList{QStringLiteral("nope"), a->uniqueID()});
    EXPECT_EQ(package->lineItemsFromPasteboardLineItemIdData(withUnknown), QList<QVTLineItem *>({a}));
    // Deleting the transaction takes its line item a with it. The id of a is still in the data,
    // but only the two entries for b resolve, and they stay in place.
    ASSERT_TRUE(package->deleteTransaction(a->transaction()));
    EXPECT_EQ(package->lineItemsFromPasteboardLineItemIdData(data), QList<QVTLineItem *>({b, b}));

    // Damaged or foreign data reads as no ids.
    EXPECT_TRUE(package->lineItemsFromPasteboardLineItemIdData(QByteArray("not an archive")).isEmpty());
    // This archive is readable and even holds a known id, but its root is a map and not a list.
    EXPECT_TRUE(package->lineItemsFromPasteboardLineItemIdData(
                           KeyedArchiver::archivedDataWithRootObject(QVariantMap{{QStringLiteral("k"), b->uniqueID()}}))
                    .isEmpty());
}

TEST_F(PasteboardIdListTest, AccountsAndCategoriesOnlyOfTheirKind)
{
    QVTPrimaryAccount *checking = account("Checking");
    QVTPrimaryAccount *savings = account("Savings");
    QVTCategory *food = category("Food");
    QVTCategory *dining = category("Food:Dining");
    QVTGroupAccount *group = package->insertNewGroupAccount(QStringLiteral("Banks"), nullptr);
    ASSERT_NE(group, nullptr);
    // Categories, plain accounts and a group are interleaved, so each writer has to filter and
    // still keep the relative order of what it takes.
    const QList<ManagedObject *> mixed{dining, checking, food, group, savings};

    const QByteArray categories = package->pasteboardCategoryIdDataForCategories(mixed);
    EXPECT_EQ(unarchived(categories), QVariant(QVariantList{dining->uniqueID(), food->uniqueID()}));
    EXPECT_EQ(package->categoriesFormPasteboardCategoryIdData(categories), QList<QVTCategory *>({dining, food}));

    // A group account counts as a primary account here, so it is written between checking and
    // savings and found again by the same lookup.
    const QByteArray accounts = package->pasteboardPrimaryAccountIdDataForPrimaryAccounts(mixed);
    EXPECT_EQ(unarchived(accounts), QVariant(QVariantList{checking->uniqueID(), group->uniqueID(), savings->uniqueID()}));
    EXPECT_EQ(package->primaryAccountsFormPasteboardPrimaryAccountIdData(accounts),
              QList<QVTPrimaryAccount *>({checking, group, savings}));

    // No object of the kind: no data at all, not an empty archive.
    EXPECT_TRUE(package->pasteboardCategoryIdDataForCategories({checking, savings}).isNull());
    // These writers differ from the one for line items, which returns a non-empty archive even for
    // an empty list.
    EXPECT_TRUE(package->pasteboardPrimaryAccountIdDataForPrimaryAccounts({food}).isNull());
    EXPECT_TRUE(package->pasteboardCategoryIdDataForCategories({}).isNull());
    EXPECT_TRUE(package->categoriesFormPasteboardCategoryIdData(QByteArray()).isEmpty());

    // Ids of the other kind, or of deleted objects, find nothing.
    EXPECT_TRUE(package->categoriesFormPasteboardCategoryIdData(accounts).isEmpty());
    // The data holds the ids of Food and Food:Dining, and neither is found afterwards: deleting
    // the parent category takes its child along.
    ASSERT_TRUE(package->deleteCategory(food, true));
    EXPECT_TRUE(package->categoriesFormPasteboardCategoryIdData(categories).isEmpty());
}
