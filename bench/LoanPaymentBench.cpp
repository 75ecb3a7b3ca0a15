// Loan payments: a 100,000.00 mortgage at 6 % with its monthly payment
// template left unopened for 30 years (360 payments due), posted by the
// open-time pass with the payment re-split from the balance owed before
// each posting; one split on its own; and a year of 500 ordinary monthly
// schedules posted beside the mortgage, with and without its loan terms
// (every posting asks the loans feature).
#include "BookBenchMain.h"

#include "QVTLoanDetails.h"
#include "QVTLoanFeaturePackage.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "decimal/Decimal.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

using mirvo::Decimal;

// The mortgage payment falls due on the first of each month from 1 February 2025. By 15 January
// 2055 that gives 11 dates in 2025, 29 times 12 in the years 2026 to 2054, and one in January
// 2055: 360 in all.
const QDateTime kThirtyYearsOn(QDate(2055, 1, 15), QTime(12, 0), QTimeZone::utc());
// Stops in mid-month, so the schedules do not all come due equally often. One due on the 1st to
// the 15th has twelve dates from February 2025 up to here, one due on the 16th to the 28th has
// eleven, and the mortgage, due on the 1st, has twelve.
const QDateTime kOneYearOn(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());

// Amounts are parsed from decimal text instead of passing through a double, so cents such as those
// of -699.55 are not rounded in binary first. The text is read as Latin-1.
Decimal dec(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Ends the process on a failed set-up step, so that no timing is taken over a document that was
// not written, read or saved. The error is held by reference, so the call that fills it can stand
// in the same argument list: both arguments are evaluated before the body reads the message.
void mustSucceed(bool done, const mirvo::Error &error)
{
    if (!done) {
        fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        std::abort();
    }
}

// Writes the attributes by key, so the keys must match the object model's spelling. The full name
// repeats the name, since these accounts are given no parent. The currency has to exist in the
// same context before the account can point to it.
QVTPrimaryAccount *insertAccount(QVTAccountsPackage &package, const QString &name, qint32 type, QVTCurrency *currency)
{
    auto *account = package.managedObjectContext()->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
    account->setStringValue(QStringLiteral("name"), name);
    account->setStringValue(QStringLiteral("fullName"), name);
    account->setIntegerValue(QStringLiteral("type"), type);
    account->setToOne(QStringLiteral("currency"), currency);
    account->setBoolValue(QStringLiteral("includeInTotal"), true);
    account->markAsCreated();
    return account;
}

// A saved mortgage of 100,000.00 owed, its terms and its payment of 599.55
// plus 100.00 escrow from checking, first due 1 February 2025 (without
// terms unless `withTerms`); and `ordinary` monthly templates of checking
// due from that day on.
QString mortgageDocument(int ordinary, bool withTerms = true)
{
    // Documents are cached by count of ordinary templates and by whether the loan has terms, so
    // {500, false} and {500, true} are two documents. Being static, the temporary folders last
    // until the process ends, and a returned path stays good that long.
    static std::map<std::pair<int, bool>, std::unique_ptr<QTemporaryDir>> folders;
    // Looking up a new key inserts a null pointer, which serves as the mark that this document has
    // yet to be built. Map entries do not move, so the reference holds while the rest of the
    // function fills it.
    auto &folder = folders[{ordinary, withTerms}];
    const QString name = QStringLiteral("Mortgage.mirvodoc");
    if (folder)
        return folder->filePath(name);
    folder = std::make_unique<QTemporaryDir>();
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    mirvo::Error error;
    mustSucceed(package->writeToURL(folder->filePath(name), &error), error);
    // Must come before the payment is built: its type is looked up below by the identifier
    // Transfer.
    mustSucceed(package->setupDefaultTransactionTypes(&error), error);
    mirvo::ManagedObjectContext *context = package->managedObjectContext();
    QVTCurrency *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                                      context, nullptr);
    QVTPrimaryAccount *checking = insertAccount(*package, QStringLiteral("Checking"), 0, usd);
    QVTPrimaryAccount *mortgage = insertAccount(*package, QStringLiteral("Mortgage"), 10, usd);
    QVTPrimaryAccount *escrow = insertAccount(*package, QStringLiteral("Escrow"), 0, usd);
    auto *interest = context->insertNewObject<QVTCategory>(QStringLiteral("Category"));
    interest->setStringValue(QStringLiteral("name"), QStringLiteral("Interest"));
    interest->setStringValue(QStringLiteral("fullName"), QStringLiteral("Interest"));
    interest->markAsCreated();

    QVTLineItem *opening = mortgage->insertNewTransaction(QDateTime(QDate(2025, 1, 2), QTime(12, 0), QTimeZone::utc()));
    opening->transaction()->beginEditing();
    // A negative balance is money owed. The posting is dated 2 January 2025, a month before the
    // first payment, so the debt stands in full when the first split is made.
    opening->setTransactionAmount(dec("-100000.00"));
    opening->transaction()->endEditing();

    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    // A default QTime beside a valid date means midnight, so a payment due on a given day is
    // already due at the noon times used as the present above.
    const QDateTime first(QDate(2025, 2, 1), QTime(), QTimeZone::utc());
    QVTScheduleMatchTemplate *schedule = templates->insertNewScheduleMatchTemplate(checking);
    schedule->setUnlimitedRepeat(true);
    schedule->setNextDate(first);
    QVTTransactionTemplate *payment = templates->insertNewTemplateForMatch(schedule);
    payment->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Transfer")));
    // The whole amount leaving checking, and the negative of its three lines: 99.55 principal,
    // 500.00 interest and 100.00 escrow make 699.55. Change one line and this total has to follow.
    payment->setAmount(dec("-699.55"));
    // A new template must already hold one line item, because first() may not be called on an
    // empty list. That line becomes the principal, and the other two are added after it.
    QVTLineItemTemplate *principal = payment->orderedLineItems().first();
    principal->setAccount(mortgage);
    principal->setVariableAmount(true);
    // What the first payment leaves for principal: 599.55 less 500.00 interest. It holds only
    // while 100,000.00 is owed; later payments need a new split as the balance falls.
    principal->setTransactionAmount(dec("99.55"));
    QVTLineItemTemplate *interestLine = payment->insertNewLineItem();
    interestLine->setAccount(interest);
    // One month's interest on the opening debt: 100,000.00 times 0.06, divided by 12.
    interestLine->setTransactionAmount(dec("500.00"));
    QVTLineItemTemplate *escrowLine = payment->insertNewLineItem();
    escrowLine->setAccount(escrow);
    escrowLine->setTransactionAmount(dec("100.00"));

    auto *loans = QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*package);
    // Only the loan details depend on the flag. The accounts, schedule and payment template are
    // the same either way, so two runs with the same number of ordinary templates differ just in
    // whether the loan has terms.
    QVTLoanDetails *loan = withTerms ? loans->insertNewLoanDetailForAccount(mortgage, &error) : nullptr;
    if (loan) {
        loan->setInterestCategory(interest);
        loan->setInterestRate(dec("0.06"));
        // Principal and interest only. The 100.00 of escrow is part of the payment template but
        // not of the loan's own payment.
        loan->setMinimumPayment(dec("599.55"));
        loan->setPaymentInterval(0);
        loan->setTransactionTemplate(payment);
        // The loan is tied to the schedule as well as to the payment; the single-split benchmark
        // finds its schedule again through this link.
        loan->setScheduleMatchTemplate(schedule);
    }

    for (int i = 0; i < ordinary; ++i) {
        QVTTransactionTemplate *t = templates->insertNewTemplateForMatch(nullptr);
        t->setTitle(QStringLiteral("Payee %1").arg(i));
        // Gives each template its own amount: -10.25 for i = 0 and -509.25 for i = 499.
        t->setAmount(Decimal::fromString(QStringLiteral("-%1.25").arg(10 + i)));
        t->orderedLineItems().first()->setAccount(interest);
        QVTScheduleMatchTemplate *s = templates->insertNewScheduleMatchTemplate(checking);
        s->setUnlimitedRepeat(true);
        s->setTransactionTemplate(t);
        // Spreads the due dates over 1 to 28 February, and i = 28 starts again at the 1st. No day
        // goes past the 28th, so each date exists in every month of the year.
        s->setNextDate(first.addDays(i % 28));
    }
    mustSucceed(package->save(&error), error);
    return folder->filePath(name);
}

// Posting changes a document, so each run works on its own copy and the cached one stays as built.
// The caller owns the folder and must keep it for as long as the package is in use.
std::shared_ptr<QVTAccountsPackage> openCopy(int ordinary, bool withTerms, QTemporaryDir &into)
{
    const QString source = mortgageDocument(ordinary, withTerms);
    const QString target = into.filePath(QStringLiteral("Copy.mirvodoc"));
    // QFile::copy does not create folders, so the target has to exist before the files go in.
    QDir().mkpath(target);
    for (const QString &file : QDir(source).entryList(QDir::Files))
        QFile::copy(source + QLatin1Char('/') + file, target + QLatin1Char('/') + file);
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    // The feature packages are added before the document is read, in the same way as when it was
    // built.
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    mirvo::Error error;
    mustSucceed(package->readFromURL(target, std::nullopt, &error), error);
    return package;
}

using Clock = std::chrono::steady_clock;

qsizetype timedOpenTimePass(benchmark::State &state, int ordinary, bool withTerms, const QDateTime &now)
{
    // Declared before the package, so it is destroyed after it: the files are removed only once
    // this function's hold on the package is gone.
    QTemporaryDir folder;
    auto package = openCopy(ordinary, withTerms, folder);
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    const auto start = Clock::now();
    // Only this statement lies between the two clock readings. Copying and opening the document
    // come before, closing it after. The pass's result is a temporary, so its destruction is
    // counted too.
    const qsizetype posted = templates->postOverdueScheduledTransactions(now).posted.size();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    return posted;
}

// Thirty years of payments, each split from the balance then owed.
void BM_MortgageThirtyYearsByTheOpenTimePass(benchmark::State &state)
{
    qsizetype posted = 0;
    for (auto _ : state)
        posted = timedOpenTimePass(state, 0, true, kThirtyYearsOn);
    // Reported so that a reader can hold the count against the 360 payments due; a fast time with
    // fewer postings would not be the same work.
    state.counters["postings"] = double(posted);
}
// Manual time makes the library use the seconds given to SetIterationTime instead of its own
// clock, which would include copying and opening. The single iteration keeps it from repeating the
// run to reach its minimum time.
BENCHMARK(BM_MortgageThirtyYearsByTheOpenTimePass)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A year of 500 ordinary schedules and the mortgage: with its terms (1)
// every posting asks the loans feature, without (0) the loans feature has
// nothing to look at.
void BM_OrdinaryScheduleYearBesideALoan(benchmark::State &state)
{
    qsizetype posted = 0;
    for (auto _ : state)
        posted = timedOpenTimePass(state, 500, state.range(0) != 0, kOneYearOn);
    state.counters["postings"] = double(posted);
}
BENCHMARK(BM_OrdinaryScheduleYearBesideALoan)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// One re-split of the payment from 100,000.00 owed.
void BM_SplitOnePayment(benchmark::State &state)
{
    QTemporaryDir folder;
    auto package = openCopy(0, true, folder);
    auto *loans = QVTAccountsPackageLoanFeaturePackage::loanFeaturePackage(*package);
    // Relies on the document having been made with its terms; without them there would be no loan
    // to take from the list.
    QVTLoanDetails *loan = loans->orderedActiveLoanDetails().first();
    QVTScheduleMatchTemplate *schedule = loan->scheduleMatchTemplate();
    // The loop posts nothing, so the debt does not fall and each pass repeats the split of the
    // first month.
    for (auto _ : state)
        qvtUpdateScheduleMatchTemplateWithLoanDetails(schedule, *loan);
}
BENCHMARK(BM_SplitOnePayment)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] {});
}
