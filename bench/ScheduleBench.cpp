// Schedules: a document of 500 monthly templates left unopened for years
// (20 years: 120,000 occurrences due), the pass that posts them when the
// document opens, the save after it, a report's pass through the same
// occurrences in a scratch pad, and postings of schedules that keep
// calendar events.
#include "BookBenchMain.h"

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

#include "calendarstore/CalendarStore.h"
#include "decimal/Decimal.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int kTemplates = 500;
// A fixed moment keeps the number of due occurrences the same whatever day the benchmarks run. It
// lies at noon UTC while schedule dates lie at midnight UTC, so an occurrence dated 15 January
// 2026 already counts as past.
const QDateTime kNow(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());

std::shared_ptr<QVTAccountsPackage> newPackage()
{
    // The features are added before a caller writes, reads or fills the package, so the document
    // that is built and the copies opened from it work with the same set.
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    return package;
}

// Setup and timed steps both go through here, so a failed step ends the process instead of leaving
// a time for work that was not done. The error is taken by reference: it is read only after the
// call in the first argument has filled it.
void mustSucceed(bool done, const mirvo::Error &error)
{
    if (!done) {
        fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        std::abort();
    }
}

QVTPrimaryAccount *insertAccount(QVTAccountsPackage &package, const QString &name, QVTCurrency *currency)
{
    auto *account = package.managedObjectContext()->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
    account->setStringValue(QStringLiteral("name"), name);
    account->setStringValue(QStringLiteral("fullName"), name);
    account->setIntegerValue(QStringLiteral("type"), 0);
    account->setToOne(QStringLiteral("currency"), currency);
    account->setBoolValue(QStringLiteral("includeInTotal"), true);
    account->markAsCreated();
    return account;
}

// 500 templates over 10 accounts and 50 categories, each with one monthly
// schedule whose next date lies `years` before now, spread over the first
// `months` months of that year; with a calendar, each schedule keeps an
// event there.
void fillSchedules(QVTAccountsPackage &package, int templates, int years, const QString &calendar = QString(), int months = 12)
{
    mirvo::Error error;
    mustSucceed(package.setupDefaultTransactionTypes(&error), error);
    mirvo::ManagedObjectContext *context = package.managedObjectContext();
    QVTCurrency *usd = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"),
                                                      context, nullptr);
    QList<QVTPrimaryAccount *> accounts;
    for (int i = 0; i < 10; ++i)
        accounts.append(insertAccount(package, QStringLiteral("Account %1").arg(i), usd));
    QList<QVTCategory *> categories;
    for (int i = 0; i < 50; ++i) {
        auto *category = context->insertNewObject<QVTCategory>(QStringLiteral("Category"));
        category->setStringValue(QStringLiteral("name"), QStringLiteral("Category %1").arg(i));
        category->setStringValue(QStringLiteral("fullName"), QStringLiteral("Category %1").arg(i));
        category->markAsCreated();
        categories.append(category);
    }
    auto *feature = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(package);
    mirvo::CalendarStore store = QVTScheduleMatchTemplate::calendarStore();
    for (int i = 0; i < templates; ++i) {
        QVTTransactionTemplate *t = feature->insertNewTemplateForMatch(nullptr);
        t->setTitle(QStringLiteral("Payee %1").arg(i));
        // Amounts differ by template: i = 0 gives -10.25 and i = 499 gives -509.25.
        t->setAmount(mirvo::Decimal::fromString(QStringLiteral("-%1.25").arg(10 + i)));
        // This relies on a newly inserted template already having a line item, because first()
        // needs a list that is not empty. The modulo spreads templates evenly: template 57 gets
        // category 7 here and account 7 below.
        t->orderedLineItems().first()->setAccount(categories[i % categories.size()]);
        QVTScheduleMatchTemplate *schedule = feature->insertNewScheduleMatchTemplate(accounts[i % accounts.size()]);
        schedule->setTransactionTemplate(t);
        // Days stay within 1 to 28, so the date exists in every month, February included. The null
        // QTime becomes midnight. With years = 1 and 12 months, i = 0 starts on 2025-01-01 and has
        // 13 monthly dates up to kNow, i = 30 starts on 2025-07-03 and has 7, and i = 11 starts on
        // 2025-12-12 and has 2.
        schedule->setNextDate(QDateTime(QDate(kNow.date().year() - years, 1 + i % months, 1 + i % 28), QTime(), QTimeZone::utc()));
        if (!calendar.isEmpty()) {
            // The event is filled from the schedule after its template and next date are set, and
            // saved in the store before the schedule is given it. The calendar named here has to
            // exist by then; packageWithEvents makes it first.
            mirvo::CalendarEvent event = store.event();
            event.setCalendarTitle(calendar);
            schedule->updateEvent(event);
            mustSucceed(store.saveEvent(event, &error), error);
            schedule->setCalEvent(event);
        }
    }
}

// The document saved once, per scale, and reopened for each run.
QString scheduledDocument(int years)
{
    // Being static, the map keeps each folder until the process exits; a QTemporaryDir deletes its
    // contents when destroyed, so a local one would take the saved document with it. The key is
    // the number of years, so benchmarks with the same argument share one document.
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto &folder = folders[years];
    const QString name = QStringLiteral("Schedules.mirvodoc");
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        auto package = newPackage();
        mirvo::Error error;
        // The empty package is written first to give it a place on disk, since the save() after
        // filling takes no path.
        mustSucceed(package->writeToURL(folder->filePath(name), &error), error);
        fillSchedules(*package, kTemplates, years);
        mustSucceed(package->save(&error), error);
    }
    return folder->filePath(name);
}

// A fresh copy of the saved document, so each run finds everything due.
std::shared_ptr<QVTAccountsPackage> openCopy(int years, QTemporaryDir &into)
{
    const QString source = scheduledDocument(years);
    const QString target = into.filePath(QStringLiteral("Copy.mirvodoc"));
    QDir().mkpath(target);
    // Only files directly inside the document folder are copied, as entryList does not descend
    // into subfolders. A document format that kept data deeper would need a recursive copy here.
    for (const QString &file : QDir(source).entryList(QDir::Files))
        QFile::copy(source + QLatin1Char('/') + file, target + QLatin1Char('/') + file);
    auto package = newPackage();
    mirvo::Error error;
    mustSucceed(package->readFromURL(target, std::nullopt, &error), error);
    return package;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_OpenTimePass(benchmark::State &state)
{
    const int years = int(state.range(0));
    qsizetype posted = 0;
    for (auto _ : state) {
        // The folder is declared before the package so that it is destroyed after it, and the
        // files outlive the package that was opened from them.
        QTemporaryDir folder;
        auto package = openCopy(years, folder);
        auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
        // The clock starts once the copy is made and opened, so only the posting pass is measured.
        const auto start = Clock::now();
        posted = templates->postOverdueScheduledTransactions(kNow).posted.size();
        state.SetIterationTime(secondsSince(start));
    }
    state.counters["postings"] = double(posted);
}
// The argument is the age of the schedules in years. The iteration count is fixed because the
// copying and opening are outside the manual time: left to choose, the library would repeat that
// costly setup until the short measured part added up.
BENCHMARK(BM_OpenTimePass)->Arg(1)->Arg(20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SaveAfterOpenTimePass(benchmark::State &state)
{
    const int years = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir folder;
        auto package = openCopy(years, folder);
        // The pass runs before the clock starts. It is needed so that the save has the new
        // postings to write, but its own cost belongs to BM_OpenTimePass.
        QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package)->postOverdueScheduledTransactions(kNow);
        mirvo::Error error;
        const auto start = Clock::now();
        mustSucceed(package->save(&error), error);
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(BM_SaveAfterOpenTimePass)->Arg(1)->Arg(20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReportPass(benchmark::State &state)
{
    const int years = int(state.range(0));
    QTemporaryDir folder;
    // One opened copy serves the whole loop, because each iteration posts into a new scratch pad
    // made from it and not into the copy itself. Making the scratch pad is not timed either.
    auto package = openCopy(years, folder);
    qsizetype posted = 0;
    for (auto _ : state) {
        std::shared_ptr<QVTAccountsPackage> scratch = package->makeScratchPadAccountsPackage();
        auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*scratch);
        const auto start = Clock::now();
        posted = templates->postScheduledTransactionsThroughDate(kNow);
        state.SetIterationTime(secondsSince(start));
    }
    state.counters["postings"] = double(posted);
}
BENCHMARK(BM_ReportPass)->Arg(1)->Arg(20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// 100 schedules that keep events, in a document saved with them.
std::shared_ptr<QVTAccountsPackage> packageWithEvents(QTemporaryDir &folder)
{
    // The variable has to be set before calendarStore() is called, here and again in
    // fillSchedules, so that the events go into this folder. Each iteration passes a new folder
    // and so begins with no calendars from the one before.
    qputenv("MIRVO_CALENDAR_STORE", folder.filePath(QStringLiteral("calendars")).toLocal8Bit());
    mirvo::CalendarStore store = QVTScheduleMatchTemplate::calendarStore();
    mirvo::Error error;
    // The calendar must exist before fillSchedules saves events under its title.
    mustSucceed(store.makeCalendar(QStringLiteral("Bills"), &error), error);
    auto package = newPackage();
    mustSucceed(package->writeToURL(folder.filePath(QStringLiteral("Events.mirvodoc")), &error), error);
    // All in one month, so a pass through the day after the last posts each once.
    fillSchedules(*package, 100, 0, QStringLiteral("Bills"), 1);
    return package;
}

// The open-time pass over 100 schedules that keep events, each due once:
// the record of each posting and the next date's event are written, and
// all of them are durable when the pass returns.
void BM_PostingsWithEvents(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir folder;
        auto package = packageWithEvents(folder);
        auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
        const QList<QVTScheduleMatchTemplate *> schedules = templates->orderedScheduledMatchTemplates();
        // A default QDateTime is invalid and Qt orders it before every valid one, so the first
        // schedule's date replaces it.
        QDateTime latest;
        for (QVTScheduleMatchTemplate *schedule : schedules)
            latest = std::max(latest, schedule->nextDate());
        // kNow would not do here: the dates run from 1 to 28 January 2026, and those after the
        // 15th would not be due. The latest is the 28th, so now is the 29th, past every first date
        // and still before the earliest second one, 1 February.
        const QDateTime now = latest.addDays(1);
        const auto start = Clock::now();
        const qsizetype posted = templates->postOverdueScheduledTransactions(now).posted.size();
        state.SetIterationTime(secondsSince(start));
        // The count guards the setup: if a schedule were not due, or came due twice, the time
        // would no longer stand for one posting per schedule.
        if (posted != schedules.size()) {
            fprintf(stderr, "%lld postings, not %lld\n", qlonglong(posted), qlonglong(schedules.size()));
            std::abort();
        }
    }
}
BENCHMARK(BM_PostingsWithEvents)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same 100 postings one at a time, as entering schedules one by one
// does: each is durable on its own.
void BM_PostingsWithEventsOneByOne(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir folder;
        auto package = packageWithEvents(folder);
        auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
        const QList<QVTScheduleMatchTemplate *> schedules = templates->orderedScheduledMatchTemplates();
        const auto start = Clock::now();
        // The clock covers the whole loop, so the result is the time for all 100 postings and
        // compares directly with BM_PostingsWithEvents. No date is passed, so unlike that pass
        // this needs no moment chosen after the last due date. The list was fetched before the
        // clock started and is not fetched again as schedules are posted.
        for (QVTScheduleMatchTemplate *schedule : schedules)
            templates->insertLineItemFromTemplate(schedule);
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(BM_PostingsWithEventsOneByOne)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

// The callback is empty because the benchmarks build their own documents when they first need
// them.
int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] {});
}
