// Counterparts between the main package and its scratch pads, and the deep
// copy of a transaction there and back, as the editors use them.
#include "TransportTestSupport.h"

#include "primary/QVTStatement.h"
#include "primary/QVTTransactionType.h"

#include <QThread>

using namespace mirvo;

namespace {

// Copies transactions between a main package and a scratch pad made from it, and checks which
// objects are reused, which are created and which are left out. The fixture stores one split
// transaction before it makes the pad, so the pad can find the same rows in its own context. Each
// test then changes one side, calls copyTransactionForLineItem or objectForForeignObject towards
// the other, and compares the two. Objects are never shared between contexts: a reference has to
// be translated into its counterpart in the destination, which is looked up first and created only
// on request.
class ContextCopyingTest : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        checking = account("Checking");
        food = category("Food");
        fuel = category("Car:Fuel");
        // Returns the checking side of a transaction that already has an opposite line item; the
        // sibling list below hands that one out to become the food side.
        line = checking->insertNewTransaction(dayAt(2026, 7, 1));
        QVTTransaction *t = line->transaction();
        // The amounts are set one by one and do not balance until the last of them: 20 + 10 - 30 =
        // 0. Grouping them between beginEditing and endEditing treats them as one change.
        t->beginEditing();
        t->setTitle(QStringLiteral("Market"));
        QVTLineItem *first = line->orderedSiblingLineItems().last();
        first->setAccount(food);
        first->setTransactionAmount(D("20"));
        QVTLineItem *second = t->insertNewLineItem();
        second->setAccount(fuel);
        second->setTransactionAmount(D("10"));
        line->setTransactionAmount(D("-30"));
        t->endEditing();
        // Must come before the scratch pad is made, since a line item that has not been saved has
        // no counterpart in another package.
        ASSERT_TRUE(save(*package));
        pad = package->makeScratchPadAccountsPackage();
    }

    // Typed front for objectForForeignObject. The result is null when nothing is found or made,
    // and also when the object found is not a T. With `create` false the call is a pure look-up.
    template <typename T>
    static T *counterpart(QVTAccountsPackage &destination, T *object, bool create = false, Error *error = nullptr)
    {
        return dynamic_cast<T *>(destination.objectForForeignObject(object, create, error));
    }

    // What the user sees of a transaction, with accounts by unique id.
    static QStringList describe(const QVTTransaction *t)
    {
        // A missing currency or type becomes an empty string, so transactions that lack one can
        // still be described and compared.
        QStringList parts{t->title(), t->note(), t->date().toString(Qt::ISODateWithMs),
                          t->currency() ? t->currency()->uniqueID() : QString(),
                          t->transactionType() ? t->transactionType()->identifier() : QString()};
        QStringList lines;
        for (const QVTLineItem *l : t->orderedLineItems())
            lines.append(QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(l->account() ? l->account()->uniqueID() : QStringLiteral("-"), l->memo(),
                                  l->transactionAmount().toString(), l->exchangeRate().value_or(Decimal()).toString(),
                                  l->accountAmount().toString()));
        // Sorting makes the description independent of the order of the line items. Their own
        // unique ids are left out on purpose, because a copied line item gets a new one.
        lines.sort();
        return parts + lines;
    }

    // The accounts of the stored transaction in the main package: checking carries -30, food 20
    // and fuel 10.
    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *food = nullptr;
    QVTCategory *fuel = nullptr;
    // The checking side of the stored transaction, and the handle by which the tests pass the
    // whole transaction to the copy.
    QVTLineItem *line = nullptr;
    // A second package with its own managed object context; changes made in it reach the main
    // package only through an explicit copy.
    std::shared_ptr<QVTAccountsPackage> pad;
};

} // namespace

TEST_F(ContextCopyingTest, EditingAStoredTransactionInAScratchPadAndBack)
{
    // Found without asking for creation, because the line item was saved before the pad was made.
    QVTLineItem *edited = counterpart(*pad, line);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->managedObjectContext(), pad->managedObjectContext());
    EXPECT_EQ(edited->uniqueID(), line->uniqueID());
    ASSERT_TRUE(QVTAccountsPackage::copyTransactionForLineItem(line, edited, true, nullptr));
    EXPECT_EQ(describe(edited->transaction()), describe(line->transaction()));
    // The same transaction copied onto itself changes nothing there.
    EXPECT_FALSE(pad->managedObjectContext()->hasChanges());

    // The user drops the fuel line, changes the amounts and adds a new category.
    QVTTransaction *t = edited->transaction();
    // Exists in the pad alone, together with its parent Gifts, so the copy back has to create both
    // levels in the main package.
    QVTCategory *gifts = category(*pad, "Gifts:Family");
    t->beginEditing();
    t->setNote(QStringLiteral("with a present"));
    QVTLineItem *padFuel = nullptr;
    // An account's name is the last part of its full name, so "Car:Fuel" is found as "Fuel".
    for (QVTLineItem *l : t->orderedLineItems())
        if (l->account() && l->account()->name() == QStringLiteral("Fuel"))
            padFuel = l;
    ASSERT_NE(padFuel, nullptr);
    t->deleteLineItem(padFuel);
    QVTLineItem *present = t->insertNewLineItem();
    present->setAccount(gifts);
    present->setMemo(QStringLiteral("book"));
    present->setTransactionAmount(D("15"));
    // With the fuel line gone, food keeps 20 and the present adds 15, so checking has to carry -35
    // for the transaction to balance.
    edited->setTransactionAmount(D("-35"));
    t->endEditing();
    ASSERT_TRUE(t->isTransactionBalanced());

    // Taken before the copy, in the order checking, food, fuel. Afterwards these pointers are only
    // compared, never followed, since the copy removes the fuel line item.
    const QList<QVTLineItem *> before = line->transaction()->orderedLineItems();
    ASSERT_TRUE(QVTAccountsPackage::copyTransactionForLineItem(edited, line, true, nullptr));
    QVTTransaction *stored = line->transaction();
    EXPECT_EQ(describe(stored), describe(t));
    EXPECT_EQ(stored->note(), QStringLiteral("with a present"));
    // The kept line items are the same objects; the removed one is gone.
    const QList<QVTLineItem *> after = stored->orderedLineItems();
    EXPECT_TRUE(after.contains(before[0]) && after.contains(before[1]));
    EXPECT_FALSE(after.contains(before[2]));
    // The new line item and its category are new in the main package, the
    // category with the scratch pad's unique id and creation time.
    QVTCategory *mainGifts = package->categoryForFullName(QStringLiteral("Gifts:Family"));
    ASSERT_NE(mainGifts, nullptr);
    // Keeping the id is what lets a later copy recognise the category again even after it has been
    // renamed.
    EXPECT_EQ(mainGifts->uniqueID(), gifts->uniqueID());
    EXPECT_EQ(mainGifts->creationTime(), gifts->creationTime());
    EXPECT_EQ(mainGifts->parentCategory()->uniqueID(), gifts->parentCategory()->uniqueID());
    QVTLineItem *mainPresent = nullptr;
    for (QVTLineItem *l : after)
        if (l->account() == mainGifts)
            mainPresent = l;
    ASSERT_NE(mainPresent, nullptr);
    // Line items differ from categories here: the new one gets an id of its own in the main
    // package.
    EXPECT_NE(mainPresent->uniqueID(), present->uniqueID());
    EXPECT_EQ(mainPresent->memo(), QStringLiteral("book"));
    EXPECT_TRUE(save(*package));

    // And back into the scratch pad: still the same transaction.
    ASSERT_TRUE(QVTAccountsPackage::copyTransactionForLineItem(line, edited, true, nullptr));
    EXPECT_EQ(describe(edited->transaction()), describe(stored));
}

TEST_F(ContextCopyingTest, ANewTransactionCreatesWhatTheDestinationLacks)
{
    // Everything up to the fund is made in the pad and never saved there, so the main package can
    // know of it only through the copies below.
    QVTCurrency *chf = pad->insertNewCurrency(QStringLiteral("CHF"), QStringLiteral("Franc"), QStringLiteral("Fr."), nullptr);
    QVTPrimaryAccount *francs = account(*pad, "Francs", "CHF", 4);
    QVTCategory *skiing = category(*pad, "Sport:Skiing");
    QVTSecurity *fund = pad->insertNewSecurity(QStringLiteral("Alps Fund"), QStringLiteral("ALP"), chf, nullptr);
    ASSERT_TRUE(chf && francs && skiing && fund);
    skiing->setTaxCode(QStringLiteral("S-1"));
    skiing->setNote(QStringLiteral("winter"));
    francs->setBankName(QStringLiteral("Mountain Bank"));
    fund->setNote(QStringLiteral("index"));

    QVTLineItem *source = book(francs, dayAt(2026, 7, 2), "-80", skiing);
    EXPECT_EQ(counterpart(*package, source), nullptr); // unsaved: no counterpart
    EXPECT_EQ(counterpart(*pad, source), nullptr);     // not even in its own package
    EXPECT_EQ(counterpart(*pad, skiing), skiing);      // categories are themselves there

    Error error;
    // Looking up without `create` must leave the main package as it was; the next call is the one
    // that makes the account.
    EXPECT_EQ(counterpart(*package, francs, false), nullptr);
    QVTPrimaryAccount *mainFrancs = counterpart(*package, francs, true, &error);
    ASSERT_NE(mainFrancs, nullptr) << error.localizedDescription().toStdString();
    EXPECT_EQ(mainFrancs->uniqueID(), francs->uniqueID());
    EXPECT_EQ(mainFrancs->creationTime(), francs->creationTime());
    EXPECT_EQ(mainFrancs->accountType(), 4);
    EXPECT_EQ(mainFrancs->bankName(), QStringLiteral("Mountain Bank"));
    // Making the account also makes the currency it refers to, with the same id, before any
    // transaction is copied.
    ASSERT_NE(mainFrancs->currency(), nullptr);
    EXPECT_EQ(mainFrancs->currency()->uniqueID(), chf->uniqueID());
    EXPECT_EQ(mainFrancs->currency()->creationTime(), chf->creationTime());

    // The copy fills an existing transaction, so one has to be inserted in the main account first,
    // and its line item stands opposite `source`.
    QVTLineItem *destination = mainFrancs->insertNewTransaction(dayAt(2026, 7, 2));
    ASSERT_TRUE(QVTAccountsPackage::copyTransactionForLineItem(source, destination, true, &error));
    EXPECT_EQ(describe(destination->transaction()), describe(source->transaction()));
    // Looked up by the pad's id, which shows that the deep copy carried the id over along with the
    // name, tax code and note.
    QVTCategory *mainSkiing = package->categoryForId(skiing->uniqueID());
    ASSERT_NE(mainSkiing, nullptr);
    EXPECT_EQ(mainSkiing->fullName(), QStringLiteral("Sport:Skiing"));
    EXPECT_EQ(mainSkiing->taxCode(), QStringLiteral("S-1"));
    EXPECT_EQ(mainSkiing->note(), QStringLiteral("winter"));
    EXPECT_EQ(mainSkiing->creationTime(), skiing->creationTime());
    // Later look-ups of the still unsaved originals go by unique id, whatever the names now are.
    mainSkiing->setName(QStringLiteral("Slopes"));
    mainFrancs->setName(QStringLiteral("Swiss Account"));
    mainFrancs->currency()->setCode(QStringLiteral("XCH"));
    EXPECT_EQ(counterpart(*package, skiing, true), mainSkiing);
    EXPECT_EQ(counterpart(*package, francs, true), mainFrancs);
    EXPECT_EQ(counterpart(*package, chf, true), mainFrancs->currency());

    // A security takes the unique id but is made now.
    QThread::msleep(5);
    QVTSecurity *mainFund = counterpart(*package, fund, true, &error);
    ASSERT_NE(mainFund, nullptr);
    EXPECT_EQ(mainFund->uniqueID(), fund->uniqueID());
    EXPECT_EQ(mainFund->symbol(), QStringLiteral("ALP"));
    EXPECT_EQ(mainFund->note(), QStringLiteral("index"));
    // The currency is recognised by its id although its code was changed to XCH above, so no
    // second franc appears.
    EXPECT_EQ(mainFund->currency(), mainFrancs->currency());
    EXPECT_GT(mainFund->creationTime(), fund->creationTime());
    // Asking again returns the same security and does not add another.
    EXPECT_EQ(counterpart(*package, fund, true, &error), mainFund);
    EXPECT_TRUE(save(*package));
}

TEST_F(ContextCopyingTest, WithoutDeepCopyMissingReferencesBecomeNil)
{
    QVTCategory *skiing = category(*pad, "Skiing");
    // Checking was saved before the pad was made, so it can be found there; Skiing is new in the
    // pad and is unknown to the main package.
    QVTPrimaryAccount *padChecking = counterpart(*pad, checking);
    ASSERT_NE(padChecking, nullptr);
    QVTLineItem *source = book(padChecking, dayAt(2026, 7, 3), "-12", skiing);
    QVTStatement *statement = pad->insertNewStatementForAccount(padChecking, dayAt(2026, 7, 1), dayAt(2026, 7, 31));
    ASSERT_NE(statement, nullptr);
    source->setStatement(statement);

    QVTLineItem *destination = checking->insertNewTransaction(dayAt(2026, 7, 3));
    // A shallow copy still succeeds: a reference that cannot be resolved is set to null and the
    // amounts are copied all the same.
    ASSERT_TRUE(QVTAccountsPackage::copyTransactionForLineItem(source, destination, false, nullptr));
    const QList<QVTLineItem *> lines = destination->transaction()->orderedLineItems();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1]->account(), nullptr); // the category is not made
    // The opposite side of the -12 booked on checking; the amount survives even though its account
    // is gone.
    EXPECT_EQ(lines[1]->transactionAmount(), D("12"));
    EXPECT_EQ(package->categoryForFullName(QStringLiteral("Skiing")), nullptr);
    // Statements are never created, even deep.
    EXPECT_EQ(destination->statement(), nullptr);
    // Repeated on the same destination, now deep, so the account left null above can be filled in
    // by creating the category.
    ASSERT_TRUE(QVTAccountsPackage::copyTransactionForLineItem(source, destination, true, nullptr));
    EXPECT_EQ(destination->statement(), nullptr);
    EXPECT_NE(package->categoryForFullName(QStringLiteral("Skiing")), nullptr);
    // The transaction type is the stored one, seen through the other package.
    ASSERT_NE(source->transaction()->transactionType(), nullptr);
    // Only the identifier may be the same: a type object from the pad's context would tie the
    // stored transaction to the wrong context.
    EXPECT_EQ(destination->transaction()->transactionType()->managedObjectContext(), package->managedObjectContext());
    EXPECT_EQ(destination->transaction()->transactionType()->identifier(),
              source->transaction()->transactionType()->identifier());
}

TEST_F(ContextCopyingTest, CounterpartsByUniqueIdThenName)
{
    // The same name in both, with different unique ids: matched by name.
    QVTPrimaryAccount *padCash = account(*pad, "Cash");
    QVTPrimaryAccount *mainCash = account("Cash");
    // Creation is allowed here and in the calls below, so getting the existing object back shows
    // that a match takes precedence over making a duplicate.
    EXPECT_EQ(counterpart(*package, padCash, true), mainCash);
    QVTCurrency *padYen = pad->insertNewCurrency(QStringLiteral("JPY"), QStringLiteral("Yen"), QStringLiteral("¥"), nullptr);
    // The names differ, which leaves the code as the only thing the two yen have in common.
    QVTCurrency *mainYen = package->insertNewCurrency(QStringLiteral("JPY"), QStringLiteral("Japanese Yen"), QStringLiteral("¥"), nullptr);
    EXPECT_EQ(counterpart(*package, padYen, true), mainYen); // by code
    // Here it is the reverse: the codes XKR and DKK differ, and the shared name Krone decides.
    QVTCurrency *padKrone = pad->insertNewCurrency(QStringLiteral("XKR"), QStringLiteral("Krone"), QStringLiteral("kr"), nullptr);
    QVTCurrency *mainKrone = package->insertNewCurrency(QStringLiteral("DKK"), QStringLiteral("Krone"), QStringLiteral("kr"), nullptr);
    EXPECT_EQ(counterpart(*package, padKrone, true), mainKrone); // then by name
    QVTSecurity *padAcme = pad->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACM"), currency(*pad, "USD"), nullptr);
    // Name and id both differ from the pad's security, so ACM is what matches; for Beta below the
    // symbols differ and the name matches.
    QVTSecurity *mainAcme = package->insertNewSecurity(QStringLiteral("Acme Corp"), QStringLiteral("ACM"), usd(), nullptr);
    EXPECT_EQ(counterpart(*package, padAcme, true), mainAcme); // by symbol
    QVTSecurity *padBeta = pad->insertNewSecurity(QStringLiteral("Beta"), QStringLiteral("BTA"), currency(*pad, "USD"), nullptr);
    QVTSecurity *mainBeta = package->insertNewSecurity(QStringLiteral("Beta"), QStringLiteral("BTX"), usd(), nullptr);
    EXPECT_EQ(counterpart(*package, padBeta, true), mainBeta); // then by name
    QVTCategory *padRent = category(*pad, "Rent");
    QVTCategory *mainRent = category("Rent");
    EXPECT_EQ(counterpart(*package, padRent, true), mainRent); // by full name

    // A category whose parent cannot be made is not made either.
    account("Travel");
    // The main package already has an account called Travel, which stands in the way of a parent
    // category of that name. The failure has to be reported and must not leave Hotels behind
    // without its parent.
    QVTCategory *hotels = category(*pad, "Travel:Hotels");
    Error error;
    EXPECT_EQ(counterpart(*package, hotels, true, &error), nullptr);
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(package->categoryForFullName(QStringLiteral("Hotels")), nullptr);
    EXPECT_EQ(package->categoryForFullName(QStringLiteral("Travel:Hotels")), nullptr);

    // A stored object is the same row; a nil object has no counterpart.
    EXPECT_EQ(counterpart(*pad, food)->uniqueID(), food->uniqueID());
    EXPECT_EQ(counterpart(*pad, food)->managedObjectContext(), pad->managedObjectContext());
    EXPECT_EQ(package->objectForForeignObject(nullptr), nullptr);
}
