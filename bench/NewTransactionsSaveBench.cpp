// The save of many new transactions: a fresh household document (10
// accounts, 50 categories, the default transaction types), N transactions
// with two line items each inserted through the model (an amount in one of
// the accounts, its balance in a category), then one save. The manual time
// is the save alone; `insertMs` is the inserts before it. This is what an
// import or the open-time pass of schedules ends with.
#include "BookBenchMain.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "decimal/Decimal.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

void mustSucceedSaving(bool done, const mirvo::Error &error)
{
    if (!done) {
        fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        std::abort();
    }
}

struct FreshDocument
{
    QTemporaryDir folder;
    std::shared_ptr<QVTAccountsPackage> package;
    QList<QVTPrimaryAccount *> accounts;
    QList<QVTCategory *> categories;
};

// A saved document with its accounts and categories, nothing else.
std::unique_ptr<FreshDocument> freshDocument()
{
    auto d = std::make_unique<FreshDocument>();
    d->package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        d->package->addFeaturePackage(feature);
    mirvo::Error error;
    mustSucceedSaving(d->package->writeToURL(d->folder.filePath(QStringLiteral("New.mirvodoc")), &error), error);
    mustSucceedSaving(d->package->setupDefaultTransactionTypes(&error), error);
    mirvo::ManagedObjectContext *context = d->package->managedObjectContext();
    QVTCurrency *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                                      context, nullptr);
    for (int i = 0; i < 10; ++i) {
        auto *account = context->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
        account->setStringValue(QStringLiteral("name"), QStringLiteral("Account %1").arg(i));
        account->setStringValue(QStringLiteral("fullName"), QStringLiteral("Account %1").arg(i));
        account->setIntegerValue(QStringLiteral("type"), 0);
        account->setToOne(QStringLiteral("currency"), usd);
        account->setBoolValue(QStringLiteral("includeInTotal"), true);
        account->markAsCreated();
        d->accounts.append(account);
    }
    for (int i = 0; i < 50; ++i) {
        auto *category = context->insertNewObject<QVTCategory>(QStringLiteral("Category"));
        category->setStringValue(QStringLiteral("name"), QStringLiteral("Category %1").arg(i));
        category->setStringValue(QStringLiteral("fullName"), QStringLiteral("Category %1").arg(i));
        category->markAsCreated();
        d->categories.append(category);
    }
    mustSucceedSaving(d->package->save(&error), error);
    return d;
}

void BM_SaveNewTransactions(benchmark::State &state)
{
    const int transactions = int(state.range(0));
    const QDateTime start(QDate(2006, 1, 1), QTime(12, 0), QTimeZone::utc());
    double insertMs = 0;
    for (auto _ : state) {
        std::unique_ptr<FreshDocument> d = freshDocument();
        mirvo::ManagedObjectContext *context = d->package->managedObjectContext();
        const auto inserting = Clock::now();
        for (int i = 0; i < transactions; ++i) {
            // Twenty years of postings, in date order as an import or a pass makes them.
            const QDateTime date = start.addSecs(qint64(20) * 365 * 86400 * i / transactions);
            QVTLineItem *first = QVTTransaction::insertNewTransactionWithPrimaryAcccount(
                d->accounts[i % d->accounts.size()], date, context);
            first->setAccountAmount(mirvo::Decimal(std::int64_t(-(i % 50000) - 100)) / mirvo::Decimal(100));
            for (QVTLineItem *other : first->transaction()->orderedLineItems()) {
                if (other != first)
                    other->setAccount(d->categories[i % d->categories.size()]);
            }
        }
        context->processPendingChanges();
        insertMs = std::chrono::duration<double, std::milli>(Clock::now() - inserting).count();
        mirvo::Error error;
        const auto saving = Clock::now();
        mustSucceedSaving(d->package->save(&error), error);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - saving).count());
    }
    state.counters["insertMs"] = insertMs;
    state.counters["objects"] = double(transactions) * 3;
}
BENCHMARK(BM_SaveNewTransactions)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] {});
}
