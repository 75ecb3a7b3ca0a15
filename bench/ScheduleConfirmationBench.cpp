// The schedule confirmation sheet: 50 monthly schedules with reminders left
// for a year (600 due occurrences) over 10 accounts, the sheet's rows built
// in a new scratch pad, and all 600 posted into the document and saved.
#include "BookBenchMain.h"

#include "QVTScheduledTransactionsConfirmation.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"

#include "base/QVTFCalendarInterval.h"
#include "decimal/Decimal.h"
#include "defaults/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

// Both benchmarks compare against a literal 600, which is this count times the twelve due dates of
// a schedule. Changing it means changing those checks too: 60 schedules would give 720 rows and
// both would abort.
constexpr int kSchedules = 50;
// Each schedule is due from a day of January 2025 on: twelve occurrences by
// the last day of the year.
const QDateTime kConfirmNow(QDate(2025, 12, 31), QTime(12, 0), QTimeZone::utc());

// Callers pass the fallible call itself as `done` and the error it fills as the second argument.
// As `error` is a reference, the message is read only after the call has run, whatever the order
// in which the arguments are evaluated. A failed setup stops the whole run, so no timing is taken
// on a half-made document.
void confirmMustSucceed(bool done, const mirvo::Error &error)
{
    if (!done) {
        fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        std::abort();
    }
}

// The document is written and later read back through packages made here, so both sides know the
// same feature packages.
std::shared_ptr<QVTAccountsPackage> confirmPackage()
{
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    return package;
}

// Works on a package that already has its document on disk (reminderDocument calls writeToURL
// first) and leaves the final save to the caller.
void fillReminders(QVTAccountsPackage &package)
{
    mirvo::Error error;
    confirmMustSucceed(package.setupDefaultTransactionTypes(&error), error);
    mirvo::ManagedObjectContext *context = package.managedObjectContext();
    QVTCurrency *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                                      context, nullptr);
    QList<QVTPrimaryAccount *> accounts;
    for (int i = 0; i < 10; ++i) {
        auto *account = context->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
        account->setStringValue(QStringLiteral("name"), QStringLiteral("Account %1").arg(i));
        account->setStringValue(QStringLiteral("fullName"), QStringLiteral("Account %1").arg(i));
        account->setIntegerValue(QStringLiteral("type"), 0);
        account->setToOne(QStringLiteral("currency"), usd);
        account->setBoolValue(QStringLiteral("includeInTotal"), true);
        account->markAsCreated();
        accounts.append(account);
    }
    auto *feature = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(package);
    for (int i = 0; i < kSchedules; ++i) {
        auto *category = context->insertNewObject<QVTCategory>(QStringLiteral("Category"));
        category->setStringValue(QStringLiteral("name"), QStringLiteral("Category %1").arg(i));
        category->setStringValue(QStringLiteral("fullName"), QStringLiteral("Category %1").arg(i));
        category->markAsCreated();
        // The template is made with no match. The schedule inserted below is tied to it by
        // setTransactionTemplate.
        QVTTransactionTemplate *t = feature->insertNewTemplateForMatch(nullptr);
        t->setTitle(QStringLiteral("Payee %1").arg(i));
        // Amounts differ by schedule, from -10.25 for i = 0 to -59.25 for i = 49.
        t->setAmount(mirvo::Decimal::fromString(QStringLiteral("-%1.25").arg(10 + i)));
        // Relies on a new template coming with at least one line item; first() on an empty list is
        // not allowed.
        t->orderedLineItems().first()->setAccount(category);
        // The schedules go round the ten accounts, five to each: schedule 13 lands in account 3.
        QVTScheduleMatchTemplate *schedule = feature->insertNewScheduleMatchTemplate(accounts[i % accounts.size()]);
        schedule->setTransactionTemplate(t);
        schedule->setRepeatInterval(QVTFCalendarIntervalMonth);
        schedule->setRepeatMultiplier(1);
        schedule->setUnlimitedRepeat(true);
        schedule->setHasReminderNotification(true);
        // The day stays within 1 to 28, which each month has, so a monthly repeat needs no
        // shortening in February. i = 27 gives 28 January and i = 28 starts again at the 1st. The
        // null QTime makes it midnight, so even the latest series has its December date before
        // kConfirmNow.
        schedule->setNextDate(QDateTime(QDate(2025, 1, 1 + i % 28), QTime(), QTimeZone::utc()));
    }
}

// Builds the document on the first call and answers the same path afterwards. The static folder
// keeps it until the process ends.
QString reminderDocument()
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Reminders.mirvodoc"));
    // The document is a folder, and its existence is the only sign that it was built. The steps
    // inside must keep their order: writeToURL creates it, fillReminders adds the objects, save
    // stores them.
    if (!QDir(path).exists()) {
        auto package = confirmPackage();
        mirvo::Error error;
        confirmMustSucceed(package->writeToURL(path, &error), error);
        fillReminders(*package);
        confirmMustSucceed(package->save(&error), error);
    }
    return path;
}

// Gives the caller a document of its own, so that posting and saving leave the source as it was
// for the next copy. `into` must outlive the answered package, whose files lie in it.
std::shared_ptr<QVTAccountsPackage> openReminderCopy(QTemporaryDir &into)
{
    const QString source = reminderDocument();
    const QString target = into.filePath(QStringLiteral("Copy.mirvodoc"));
    // QFile::copy does not create folders, so the target has to exist before the first file is
    // copied.
    QDir().mkpath(target);
    for (const QString &file : QDir(source).entryList(QDir::Files))
        QFile::copy(source + QLatin1Char('/') + file, target + QLatin1Char('/') + file);
    auto package = confirmPackage();
    mirvo::Error error;
    confirmMustSucceed(package->readFromURL(target, std::nullopt, &error), error);
    return package;
}

// The rows of the sheet: a new scratch pad and 600 postings in it.
void BM_ConfirmationSheetRows(benchmark::State &state)
{
    // Declared before the package and the sheet, so it is destroyed after them and the files are
    // removed last.
    QTemporaryDir folder;
    auto package = openReminderCopy(folder);
    mirvo::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    QVTScheduledTransactionsConfirmation sheet(package, defaults);
    for (auto _ : state) {
        // The same sheet is set up again on each pass. The count must still be 600 then, which
        // also checks that a new setup replaces the old rows instead of adding to them.
        sheet.setupLineItems(kConfirmNow);
        if (sheet.visibleLineItems().size() != 600)
            std::abort();
    }
    state.counters["rows"] = double(sheet.visibleLineItems().size());
}
BENCHMARK(BM_ConfirmationSheetRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// All 600 rows posted into the document, the schedules moved on, saved.
void BM_ConfirmationPostAll(benchmark::State &state)
{
    // Posting moves the schedules on, so a second pass on the same document would find nothing
    // due. Each pass therefore opens a fresh copy, and the copy, the opening and the row setup
    // stay outside the clock.
    for (auto _ : state) {
        QTemporaryDir folder;
        auto package = openReminderCopy(folder);
        mirvo::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
        QVTScheduledTransactionsConfirmation sheet(package, defaults);
        sheet.setupLineItems(kConfirmNow);
        // A list of its own, so the argument stays the same whatever posting does to the rows the
        // sheet shows.
        const QList<QVTLineItem *> rows = sheet.visibleLineItems();
        const auto start = std::chrono::steady_clock::now();
        const QVTScheduledTransactionsConfirmation::Outcome outcome = sheet.postLineItems(rows);
        // The clock is read before the checks below, so only postLineItems is counted. The library
        // uses this value because the benchmark is registered with UseManualTime.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (outcome.posted.size() != 600 || outcome.saveError)
            std::abort();
    }
}
BENCHMARK(BM_ConfirmationPostAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Nothing is prepared up front: the first benchmark that needs the document builds it through
    // reminderDocument, outside its timed part.
    return runBookBenchmarks(argc, argv, [] {});
}
