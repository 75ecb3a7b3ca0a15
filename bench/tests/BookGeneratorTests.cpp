// The benchmark book, written straight through the store, must be what the
// model itself would have computed.
#include "BookGenerator.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "store/ManagedObjectContext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirvo;

namespace {

// As openBook, but a book that does not open fails the test, not the program.
std::shared_ptr<QVTAccountsPackage> readBook(const QString &path)
{
    auto package = makeBookPackage();
    Error error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The package is therefore handed back even when reading failed.
    EXPECT_TRUE(package->readFromURL(path, std::nullopt, &error)) << error.localizedDescription().toStdString();
    return package;
}

// Counts through the context instead of the model's accessors. Without a predicate the whole
// entity is counted.
qsizetype count(ManagedObjectContext *context, const char *entity, const QString &predicate = QString())
{
    return context->countForFetchRequest(
        FetchRequest(QString::fromLatin1(entity), predicate.isEmpty() ? Predicate() : Predicate::parse(predicate)), nullptr);
}

TEST(BookGenerator, SmallBookHasItsShapeAndTheModelsBalances)
{
    QTemporaryDir dir;
    const BookSpec spec = BookSpec::small();
    BookSummary summary;
    Error error;
    ASSERT_TRUE(generateBook(dir.filePath(QStringLiteral("Book")), spec, &summary, &error))
        << error.localizedDescription().toStdString();
    // The generator's own tally is checked first; the same numbers are then counted in the
    // reopened document, so a wrong summary and a wrong store fail separately.
    EXPECT_EQ(summary.transactions, spec.transactions);
    EXPECT_EQ(summary.lineItems, spec.lineItems);
    EXPECT_EQ(summary.uncategorisedLineItems, spec.uncategorisedLineItems);

    auto package = readBook(dir.filePath(QStringLiteral("Book")));
    ManagedObjectContext *context = package->managedObjectContext();
    EXPECT_EQ(count(context, "Transaction"), spec.transactions);
    EXPECT_EQ(count(context, "LineItem"), spec.lineItems);
    EXPECT_EQ(count(context, "Category"), spec.categories);
    EXPECT_EQ(count(context, "SmartAccount"), spec.smartAccounts);
    EXPECT_EQ(count(context, "LineItem", QStringLiteral("account == nil")), spec.uncategorisedLineItems);

    FetchRequest sources(QStringLiteral("PrimaryAccount"));
    // Leaves out entities derived from PrimaryAccount, which would otherwise be fetched too and
    // upset the comparison with spec.accounts.
    sources.includesSubentities = false;
    const QList<ManagedObject *> accounts = context->executeFetchRequest(sources, nullptr);
    ASSERT_EQ(accounts.size(), spec.accounts);
    for (ManagedObject *object : accounts) {
        auto *account = dynamic_cast<QVTPrimaryAccount *>(object);
        SCOPED_TRACE(account->name().toStdString());
        const QList<QVTLineItem *> lineItems = account->orderedLineItems();
        // Only the busy account has a prescribed size and known end points. The first and last
        // line items must belong to the oldest and newest transaction, which also checks the order
        // of the register.
        if (account->name() == summary.busyAccountName) {
            EXPECT_EQ(lineItems.size(), spec.busyAccountLineItems);
            EXPECT_EQ(lineItems.first()->transaction()->uniqueID(), summary.oldestBusyTransactionID);
            EXPECT_EQ(lineItems.last()->transaction()->uniqueID(), summary.newestBusyTransactionID);
        }
        // The written balances and the total have to be read before the recalculation is requested
        // below. Read afterwards, the model's results would be compared with themselves. The
        // optional keeps a missing balance distinct from a balance of zero.
        QList<std::optional<Decimal>> stored;
        for (QVTLineItem *l : lineItems)
            stored.append(l->runningBalance());
        const Decimal total = account->totalBalance();
        // From here on the balances are the model's own work; equality with the stored ones shows
        // that the generator computed them the same way.
        account->setNeedsBalanceRecalcForDate(QDateTime());
        QList<std::optional<Decimal>> computed;
        for (QVTLineItem *l : lineItems)
            computed.append(l->runningBalance());
        EXPECT_EQ(stored, computed);
        EXPECT_EQ(account->totalBalance(), total);
    }
    // Reading and recalculating all the accounts must leave nothing to save, as the values were
    // right already.
    EXPECT_FALSE(context->hasChanges());

    // ASSERT ends the test at the first bad transaction, so a systematic mistake does not print
    // one failure for each of them.
    for (ManagedObject *object : context->executeFetchRequest(FetchRequest(QStringLiteral("Transaction")), nullptr)) {
        auto *t = dynamic_cast<QVTTransaction *>(object);
        ASSERT_TRUE(t->isTransactionBalanced()) << t->uniqueID().toStdString();
        ASSERT_TRUE(t->hasAtLeastOneSourceAccount());
        // Two line items are the least a transaction can have with money leaving one side and
        // reaching another.
        ASSERT_GE(t->orderedLineItems().size(), 2);
    }
}

TEST(BookGenerator, SameSpecSameBook)
{
    QTemporaryDir dir;
    // Cut down further because two books are generated and compared line by line: 500 line items
    // over 200 transactions average 2.5 each, with 120 of them in the busy account.
    BookSpec spec = BookSpec::small();
    spec.transactions = 200;
    spec.lineItems = 500;
    spec.busyAccountLineItems = 120;
    BookSummary first, second;
    ASSERT_TRUE(generateBook(dir.filePath(QStringLiteral("A")), spec, &first, nullptr));
    ASSERT_TRUE(generateBook(dir.filePath(QStringLiteral("B")), spec, &second, nullptr));
    EXPECT_EQ(first.oldestBusyTransactionID, second.oldestBusyTransactionID);
    EXPECT_EQ(first.newestBusyTransactionID, second.newestBusyTransactionID);
    auto a = readBook(dir.filePath(QStringLiteral("A")));
    auto b = readBook(dir.filePath(QStringLiteral("B")));
    // Sorting both lists by uniqueID gives the same index the same line item in each book; without
    // a sort the fetch order would not be something to rely on.
    const QList<SortDescriptor> byId{{QStringLiteral("uniqueID"), true}};
    const QList<ManagedObject *> la = a->managedObjectContext()->executeFetchRequest(FetchRequest(QStringLiteral("LineItem"), {}, byId), nullptr);
    const QList<ManagedObject *> lb = b->managedObjectContext()->executeFetchRequest(FetchRequest(QStringLiteral("LineItem"), {}, byId), nullptr);
    // Must stop the test on a mismatch, since the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(la.size(), lb.size());
    for (qsizetype i = 0; i < la.size(); ++i) {
        auto *x = dynamic_cast<QVTLineItem *>(la[i]);
        auto *y = dynamic_cast<QVTLineItem *>(lb[i]);
        // The identifiers are compared first, so a difference in amount, balance or date below is
        // known to concern the same line item.
        ASSERT_EQ(x->uniqueID(), y->uniqueID());
        ASSERT_EQ(x->transactionAmount(), y->transactionAmount());
        ASSERT_EQ(x->runningBalance(), y->runningBalance());
        ASSERT_EQ(x->transaction()->date(), y->transaction()->date());
    }
    // Generating over an existing book is refused and leaves it alone.
    EXPECT_FALSE(generateBook(dir.filePath(QStringLiteral("A")), spec, nullptr, nullptr));
}

} // namespace
