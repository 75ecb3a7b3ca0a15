// The review of one import in a real document: pending items in the
// scratch pad, ticks and read-outs, cancel leaving every stored row alone,
// and the import as one undo group and one save, taken back whole when it
// fails.
#include "ReviewTestSupport.h"

#include "locale/Locale.h"
#include "store/UndoManager.h"

using namespace reviewtest;
using mirvo::Decimal;

namespace {

// Sets up a three-line statement and, where a test wants matches, two lines already in the
// register. The base fixture's review() builds a controller for an account, and the tests then
// tick, import or cancel through it and compare the document with its state before.
class ImportReviewTest : public ReviewTest
{
protected:
    QList<QVariantMap> statement() const
    {
        // Deliberately not in date order. Sorted ascending the pending items are Salary (1 June),
        // Rent (2 June) and Coffee (3 June), and the tests index them as 0, 1 and 2. Income:Salary
        // does not exist in the document, while the rent has no category but a check number.
        return {item(dayAt(2024, 6, 3), QStringLiteral("Coffee"), "-3.50", QStringLiteral("Food")),
                item(dayAt(2024, 6, 1), QStringLiteral("Salary"), "2000", QStringLiteral("Income:Salary")),
                item(dayAt(2024, 6, 2), QStringLiteral("Rent"), "-900", {}, 1001)};
    }

    // A coffee typed by hand and the rent check already in the register.
    void bookExisting()
    {
        typedCoffee = book(checking, dayAt(2024, 6, 3, 9), "-3.50", food);
        // 13 days before the statement's rent and so outside the window of 4 days and 12 hours;
        // the two match through check number 1001 alone.
        rentCheck = book(checking, dayAt(2024, 5, 20), "-900");
        rentCheck->transaction()->setCheckNumber(1001);
        // Both lines start as not cleared, so a later cleared flag can only come from the import.
        rentCheck->setCleared(false);
        typedCoffee->setCleared(false);
        // Saved here so that tests can take any unsaved change in the document for one made by the
        // review.
        ASSERT_TRUE(save());
    }

    QVTLineItem *typedCoffee = nullptr;
    QVTLineItem *rentCheck = nullptr;
};

TEST_F(ImportReviewTest, PendingItemsLiveInTheScratchPadTickedUnlessMatched)
{
    bookExisting();
    auto controller = review(statement(), checking);
    ASSERT_TRUE(controller->scratchPadAccountsPackage());
    EXPECT_NE(controller->scratchPadAccountsPackage(), package.get());
    EXPECT_EQ(controller->tabLabel(), QStringLiteral("Checking"));

    const QList<QVTLineItem *> pending = controller->pendingLineItems();
    EXPECT_EQ(titles(pending), (QStringList{QStringLiteral("Salary"), QStringLiteral("Rent"), QStringLiteral("Coffee")}));
    for (QVTLineItem *p : pending)
        EXPECT_EQ(p->accountsPackage(), controller->scratchPadAccountsPackage());
    // The register still holds just the two lines booked by hand, and the new category exists in
    // the scratch pad only.
    EXPECT_EQ(checking->orderedLineItems().size(), 2);
    EXPECT_EQ(package->categoryForFullName(QStringLiteral("Income:Salary")), nullptr);

    // Salary has no match and starts ticked. The other two have counterparts and start unticked,
    // so an import would not enter them twice.
    EXPECT_TRUE(controller->isTicked(pending[0]));
    EXPECT_FALSE(controller->isTicked(pending[1]));
    EXPECT_FALSE(controller->isTicked(pending[2]));
    EXPECT_EQ(controller->counterpartForPendingLineItem(pending[1]), rentCheck);
    EXPECT_EQ(controller->counterpartForPendingLineItem(pending[2]), typedCoffee);
    // Only noted: nothing in the document is cleared before the import.
    EXPECT_FALSE(rentCheck->cleared().value_or(false));
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());

    const Decimal base = checking->totalBalance();
    // Counts the ticked items, and the balance adds their amounts: first 2000 for the salary, then
    // 1996.50 once the coffee is ticked too.
    EXPECT_EQ(controller->objectCount(), 1);
    EXPECT_EQ(controller->balanceAfterImport(), base + D("2000"));
    controller->setTicked(pending[2], true);
    EXPECT_EQ(controller->objectCount(), 2);
    EXPECT_EQ(controller->balanceAfterImport(), base + D("2000") + D("-3.50"));
    // Passing 0 unticks all pending items and 1 ticks all of them, matched or not.
    controller->toggleCleared(0);
    EXPECT_EQ(controller->objectCount(), 0);
    EXPECT_EQ(controller->balanceAfterImport(), base);
    controller->toggleCleared(1);
    EXPECT_EQ(controller->objectCount(), 3);

    // The pending list follows the sort order of the existing items, so the two stay side by side
    // in the same direction.
    controller->setExistingItemsSortAscending(false);
    EXPECT_EQ(titles(controller->pendingLineItems()),
              (QStringList{QStringLiteral("Coffee"), QStringLiteral("Rent"), QStringLiteral("Salary")}));
}

TEST_F(ImportReviewTest, CancelLeavesEveryStoredRowAsItWas)
{
    bookExisting();
    const QStringList before = dump();
    SaveCounter counter(package.get());
    {
        auto controller = review(statement(), checking);
        const QList<QVTLineItem *> pending = controller->pendingLineItems();
        // Turns the matched rent on and leaves the coffee off, so the cancel runs after the user
        // has changed ticks.
        controller->setTicked(pending[1], true); // the rent: its counterpart is no longer left out
        controller->setTicked(pending[2], false);
        mirvo::Error error;
        EXPECT_TRUE(controller->cancel(&error));
    }
    // Checked after the block has destroyed the controller, so a write made while it is torn down
    // would be seen as well. Nothing was learned, hence no save at all.
    EXPECT_EQ(counter.saves, 0);
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
    EXPECT_EQ(rowDifferences(before, dump()), QStringList());
}

TEST_F(ImportReviewTest, ImportCopiesTickedItemsClearsLeftOutCounterpartsInOneUndoGroupAndOneSave)
{
    bookExisting();
    package->managedObjectContext()->setUndoManager(std::make_unique<mirvo::UndoManager>());
    mirvo::UndoManager *undo = package->managedObjectContext()->undoManager();
    // With automatic grouping off, the import has to open and close its own group. The single undo
    // further down then takes back exactly what that group holds.
    undo->setGroupsByEvent(false);
    auto controller = review(statement(), checking);
    const QList<QVTLineItem *> pending = controller->pendingLineItems();
    // Salary and rent are now ticked and the coffee is not. This gives one counterpart whose item
    // is left out and one whose item is imported, which must be treated differently.
    controller->setTicked(pending[1], true); // the rent goes in as well; the coffee stays out
    int finished = 0;
    const mirvo::ObserverToken token = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTImportControllerDidFinishImportNotification), controller.get(),
        [&finished](const mirvo::Notification &) { ++finished; });
    SaveCounter counter(package.get());
    // A second of slack keeps the later comparison true even if the stored import date has lost
    // its fraction of a second.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1);

    mirvo::Error error;
    ASSERT_TRUE(controller->import(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(counter.saves, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(controller->lastImportCount(), 2);
    // Imported items leave the review; the one left out stays pending.
    EXPECT_EQ(titles(controller->pendingLineItems()), QStringList{QStringLiteral("Coffee")});

    const QList<QVTLineItem *> register_ = checking->orderedLineItems();
    // Two lines booked by hand plus the two imported.
    ASSERT_EQ(register_.size(), 4);
    QVTCategory *salary = package->categoryForFullName(QStringLiteral("Income:Salary"));
    ASSERT_TRUE(salary); // made in the scratch pad, now in the document
    EXPECT_GE(checking->lastImportDate(), start);
    EXPECT_TRUE(typedCoffee->cleared().value_or(false));   // counterpart of an item left out
    EXPECT_FALSE(rentCheck->cleared().value_or(false));    // its item was imported after all
    QStringList imported;
    // Whatever is neither of the hand-booked lines came from the import. Such lines must be
    // cleared and belong to the document's package, not to the scratch pad.
    for (QVTLineItem *l : register_)
        if (l != typedCoffee && l != rentCheck) {
            imported.append(l->transaction()->title());
            EXPECT_TRUE(l->cleared().value_or(false));
            EXPECT_EQ(l->accountsPackage(), package.get());
        }
    imported.sort();
    EXPECT_EQ(imported, (QStringList{QStringLiteral("Rent"), QStringLiteral("Salary")}));

    // One undo takes back the transactions, the flag and the date.
    ASSERT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("New Transaction"));
    // A second group, for the flag, the date or the new category, would leave part of the import
    // standing after this one call.
    undo->undo();
    EXPECT_EQ(checking->orderedLineItems().size(), 2);
    EXPECT_FALSE(typedCoffee->cleared().value_or(false));
    EXPECT_FALSE(checking->lastImportDate().isValid());
    EXPECT_EQ(package->categoryForFullName(QStringLiteral("Income:Salary")), nullptr);
}

TEST_F(ImportReviewTest, ImportWithNothingTickedStillStampsTheAccountAndFinishes)
{
    auto controller = review(statement(), checking);
    // Nothing is booked in this test, so all three items start ticked and have to be unticked
    // first.
    controller->toggleCleared(0);
    mirvo::Error error;
    ASSERT_TRUE(controller->import(&error));
    EXPECT_EQ(controller->lastImportCount(), 0);
    // An import of zero items is still a success: the account gets its import date and the items
    // remain in the review.
    EXPECT_TRUE(checking->lastImportDate().isValid());
    EXPECT_EQ(checking->orderedLineItems().size(), 0);
    EXPECT_EQ(controller->pendingLineItems().size(), 3);
}

TEST_F(ImportReviewTest, FailedCopyTakesTheImportBackAndKeepsTheReview)
{
    bookExisting();
    const QStringList before = dump();
    auto controller = review(statement(), checking);
    // Ticks all three, matched ones included, so that there is a second copy to fail.
    controller->toggleCleared(1);
    int copies = 0;
    controller->setTransactionCopier([&copies](QVTLineItem *source, QVTLineItem *destination, bool deep, mirvo::Error *error) {
        // The first copy goes through and the second fails, so a transaction is already in the
        // document when the error comes and has to be taken back.
        if (++copies == 2) {
            *error = mirvo::Error(QStringLiteral("Test"), 7, QStringLiteral("disk full"));
            return false;
        }
        // The other copies do the real work, so what must be reverted is a true copied
        // transaction.
        return QVTAccountsPackage::copyTransactionForLineItem(source, destination, deep, error);
    });
    QList<mirvo::Error> shown;
    QObject::connect(controller.get(), &QVTImportReviewController::importDidFail,
                     [&shown](const mirvo::Error &e) { shown.append(e); });
    SaveCounter counter(package.get());

    mirvo::Error error;
    // The failure is reported twice over: through the return value with the copier's own error,
    // and through one signal.
    EXPECT_FALSE(controller->import(&error));
    EXPECT_EQ(error.code(), 7);
    ASSERT_EQ(shown.size(), 1);
    // Nothing may be saved on the failing road, and the register and the import date must read as
    // before the attempt.
    EXPECT_EQ(counter.saves, 0);
    EXPECT_EQ(checking->orderedLineItems().size(), 2);
    EXPECT_FALSE(checking->lastImportDate().isValid());
    // Objects the revert touched hold their stored values again.
    for (mirvo::ManagedObject *o : package->managedObjectContext()->updatedObjects())
        EXPECT_EQ(o->changedKeys(), QStringList()) << o->entity()->name().toStdString();
    EXPECT_TRUE(package->managedObjectContext()->insertedObjects().isEmpty());
    EXPECT_TRUE(package->managedObjectContext()->deletedObjects().isEmpty());
    EXPECT_EQ(controller->pendingLineItems().size(), 3);
    // The ticks survive the failure as well as the items, so the user can try again without going
    // through the statement anew.
    EXPECT_EQ(controller->objectCount(), 3);
    EXPECT_EQ(rowDifferences(before, dump()), QStringList());

    // Once the copy works, the same review imports.
    controller->setTransactionCopier({});
    ASSERT_TRUE(controller->import(&error));
    // The two lines booked by hand plus the three ticked ones. A leftover of the failed attempt
    // would make it more.
    EXPECT_EQ(checking->orderedLineItems().size(), 5);
}

TEST_F(ImportReviewTest, AnotherAccountKeepsTheScratchPadAndPreparesAgain)
{
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    ASSERT_TRUE(save());
    auto controller = review(statement(), checking);
    QVTAccountsPackage *scratchPad = controller->scratchPadAccountsPackage();
    controller->setSelectedAccount(savings);
    // Changing the account keeps the same scratch pad, so pointers to it stay good across the
    // change.
    EXPECT_EQ(controller->scratchPadAccountsPackage(), scratchPad);
    EXPECT_EQ(controller->tabLabel(), QStringLiteral("Savings"));
    // Three and not six: the items are prepared again for the new account instead of being added
    // to those of the first.
    ASSERT_EQ(controller->pendingLineItems().size(), 3);
    for (QVTLineItem *p : controller->pendingLineItems())
        EXPECT_EQ(p->account(), controller->scratchPadAccount());
    // The scratch-pad account carries the uniqueID of the document's account, which lets a rule
    // written for the document's account match pending items too.
    EXPECT_EQ(controller->scratchPadAccount()->uniqueID(), savings->uniqueID());
    EXPECT_EQ(controller->scratchPadAccount()->orderedLineItems().size(), 3);

    // With no account there is no tab label and no register to show, and the call must cope with
    // null.
    controller->setSelectedAccount(nullptr);
    EXPECT_EQ(controller->tabLabel(), QString());
    EXPECT_EQ(controller->existingLineItems().size(), 0);
}

TEST_F(ImportReviewTest, QIFRegistersOfAccountKindsAreReviewedOthersSkipped)
{
    // Built directly and not through review(), because no account may be chosen in this test.
    auto controller = std::make_unique<QVTImportReviewController>(package.get(), defaults.get());
    // Makes a register with a single transaction whose payee tells what the register stands for. A
    // type of -1 leaves the type key out altogether.
    const auto registerOf = [](int type, const QString &payee) {
        QVariantMap r{{QVTImportKey::transactions,
                       QVariantList{item(dayAt(2024, 1, 2), payee, "-1")}}};
        if (type >= 0)
            r.insert(QVTImportKey::registerType, type);
        return QVariant(r);
    };
    controller->setRegistrars({registerOf(2, QStringLiteral("category list")), registerOf(-1, QStringLiteral("bank")),
                               registerOf(4, QStringLiteral("investment")), registerOf(3, QStringLiteral("prices")),
                               registerOf(8, QStringLiteral("cash")), registerOf(9, QStringLiteral("securities"))});
    QStringList payees;
    for (const QVariantMap &m : controller->importTransactions())
        payees.append(m.value(QVTImportKey::payee).toString());
    // Kept are the register without a type and types 4 and 8; types 2, 3 and 9 are dropped. The
    // payees stay in the order of the registers.
    EXPECT_EQ(payees, (QStringList{QStringLiteral("bank"), QStringLiteral("investment"), QStringLiteral("cash")}));
    EXPECT_TRUE(controller->pendingLineItems().isEmpty()); // no account yet
}

TEST_F(ImportReviewTest, OnlineBalanceTextNamesTheAmountAndTheDateWhenKnown)
{
    // The current locale, the display locale and the display zone are all fixed, so the expected
    // texts do not depend on the machine.
    mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
    auto controller = review({}, checking);
    controller->setDisplayLocale(mirvo::Locale(QStringLiteral("en_US")));
    controller->setDisplayTimeZone(QTimeZone::utc());
    // Without a balance there is no text at all, which differs from an empty one. The date only
    // extends the text once an amount is known.
    EXPECT_EQ(controller->onlineBalanceInfo(), std::nullopt);
    controller->setOnlineLedgerBalance(D("1234.5"));
    EXPECT_EQ(controller->onlineBalanceInfo(), QStringLiteral("Online balance is $1,234.50"));
    controller->setOnlineLedgerBalanceDate(dayAt(2024, 6, 30));
    EXPECT_EQ(controller->onlineBalanceInfo(), QStringLiteral("Online balance is $1,234.50 as of 6/30/24"));
}

TEST_F(ImportReviewTest, SelectionPointsAtEveryMatchOrGivesTheNoMatchHint)
{
    bookExisting();
    // Two days before the statement's coffee and with the same amount, so that one pending item
    // has two matches.
    QVTLineItem *secondCoffee = book(checking, dayAt(2024, 6, 1), "-3.50", food);
    ASSERT_TRUE(save());
    auto controller = review(statement(), checking);
    const QList<QVTLineItem *> pending = controller->pendingLineItems();
    QVTImportSelectionPointers pointers = controller->pendingLineItemsSelected({pending[2], pending[1]});
    // The order follows the selection, and within one item the register. The coffee was selected
    // first, so its two lines come before the rent check although the check has the earliest date.
    EXPECT_EQ(pointers.lineItems, (QList<QVTLineItem *>{secondCoffee, typedCoffee, rentCheck}));
    EXPECT_TRUE(pointers.noMatchHint.isEmpty());

    pointers = controller->pendingLineItemsSelected({pending[0]});
    EXPECT_TRUE(pointers.lineItems.isEmpty());
    EXPECT_EQ(pointers.noMatchHint, QString::fromLatin1(kQVTNoMatchCheckedHint));
    // An item without a match gets a different hint depending on its tick, so the tick has to be
    // changed between the two calls.
    controller->setTicked(pending[0], false);
    EXPECT_EQ(controller->pendingLineItemsSelected({pending[0]}).noMatchHint, QString::fromLatin1(kQVTNoMatchUncheckedHint));
    // An empty selection gives no hint, as there is no item that lacks a match.
    EXPECT_TRUE(controller->pendingLineItemsSelected({}).noMatchHint.isEmpty());
}

TEST_F(ImportReviewTest, MatchWindowIsCountedFromThePendingItemsOwnTimeOfDay)
{
    // Both ends of the window, 4 days and 12 hours either side of a noon
    // statement line, counted in the document's own calendar.
    const QTimeZone zone = package->packageCalendar().timeZone();
    const auto at = [&zone](int day, int hour, int minute) {
        return QDateTime(QDate(2024, 3, day), QTime(hour, minute), zone);
    };
    // One minute before the window opens, while the last of these lines is one second after it
    // closes. The line on the closing edge has the other amount, so each pending item has exactly
    // one match.
    QVTLineItem *tooEarly = book(checking, at(5, 23, 59), "-25.00");
    QVTLineItem *firstInstant = book(checking, at(6, 0, 0), "-25.00");
    QVTLineItem *lastInstant = book(checking, at(15, 0, 0), "-40.00");
    QVTLineItem *tooLate = book(checking, at(15, 0, 1), "-25.00");
    ASSERT_TRUE(save());

    auto controller = review({item(at(10, 12, 0), QStringLiteral("Lunch"), "-25.00"),
                              item(at(10, 12, 0), QStringLiteral("Fuel"), "-40.00")},
                             checking);
    const QList<QVTLineItem *> pending = controller->pendingLineItems();
    ASSERT_EQ(pending.size(), 2);
    // Both items have the same date, so the test does not rely on their order and tells them apart
    // by title.
    QVTLineItem *lunch = titles(pending)[0] == QStringLiteral("Lunch") ? pending[0] : pending[1];
    QVTLineItem *fuel = lunch == pending[0] ? pending[1] : pending[0];
    // The time of day must survive. Cut to midnight, the window would run from noon on 5 March to
    // noon on 14 March, taking in the early line and losing the one on the last instant.
    EXPECT_EQ(lunch->transaction()->date(), at(10, 12, 0));

    // The list of matches, the selection pointers and the chosen counterpart must agree on the
    // same line.
    EXPECT_EQ(controller->lineItemsMatchingPendingLineItem(lunch), QList<QVTLineItem *>{firstInstant});
    EXPECT_EQ(controller->pendingLineItemsSelected({lunch}).lineItems, QList<QVTLineItem *>{firstInstant});
    EXPECT_EQ(controller->counterpartForPendingLineItem(lunch), firstInstant);
    EXPECT_EQ(controller->pendingLineItemsSelected({fuel}).lineItems, QList<QVTLineItem *>{lastInstant});
    EXPECT_EQ(controller->counterpartForPendingLineItem(fuel), lastInstant);
    EXPECT_FALSE(controller->isTicked(lunch));
    EXPECT_FALSE(controller->isTicked(fuel));
    for (QVTLineItem *outside : {tooEarly, tooLate})
        EXPECT_FALSE(controller->pendingLineItemsSelected(pending).lineItems.contains(outside));
}

TEST_F(ImportReviewTest, MenuChangesLeaveSplitsAndSecuritiesAlone)
{
    QList<QVariantMap> items = statement();
    // The two splits, -2 and -1.5, add up to the coffee's -3.50. Sorted by date, this item is
    // pending[2].
    items[0].insert(QVTImportKey::splits, QVariantList{QVariantMap{{QVTImportKey::amount, QVariant::fromValue(D("-2"))},
                                                                   {QVTImportKey::category, QStringLiteral("Food")}},
                                                       QVariantMap{{QVTImportKey::amount, QVariant::fromValue(D("-1.5"))},
                                                                   {QVTImportKey::category, QStringLiteral("Fun")}}});
    auto controller = review(items, checking);
    const QList<QVTLineItem *> pending = controller->pendingLineItems();
    // Pending items need an account of their own package, so the document's Food is exchanged for
    // its equivalent in the scratch pad.
    auto *scratchFood = dynamic_cast<QVTAccount *>(controller->scratchPadAccountsPackage()->objectForForeignObject(food));
    ASSERT_TRUE(scratchFood);
    // False tells that at least one item was passed over, not that nothing happened: the salary
    // and the rent are changed while the coffee keeps its two splits.
    EXPECT_FALSE(controller->changeCategory(pending, scratchFood)); // the coffee is split
    EXPECT_EQ(categoryOf(pending[0]), QStringLiteral("Food"));
    EXPECT_EQ(categoryOf(pending[1]), QStringLiteral("Food"));
    EXPECT_EQ(pending[2]->orderedSiblingLineItems().size(), 2);
    // The same call succeeds once the split item is no longer among those passed.
    EXPECT_TRUE(controller->changeCategory({pending[1]}, scratchFood));
    EXPECT_FALSE(controller->changeSecurity({pending[0]}, nullptr));
    controller->markAsCleared({pending[0]}, false);
    // Falling back to true makes an unset flag fail here, so only an explicit false passes.
    EXPECT_FALSE(pending[0]->cleared().value_or(true));
}

} // namespace
