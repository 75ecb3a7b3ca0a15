// A new document filled from the registers of a household's QIF file:
// 100,000 transactions over 20 years in four accounts (Checking, Savings,
// Visa, Wallet), 14 expense and 3 income categories, one in ten a split of
// two to four lines, one in sixteen a transfer out of Checking (one leg, as
// the transfer clean-up leaves it), then every line item cleared and one
// save. The registers are made before the timing; each iteration imports
// into a fresh, saved, empty document. The same from the household's QIF
// file itself (tools/testdata/gen_household.py), read, parsed and cleaned up
// by the QIF reader inside the timing.
#include "LedgerlessDocument.h"

#include "QVTImportDictionaryKeys.h"
#include "newdocument/QVTQIFImportOperation.h"

#include "decimal/Decimal.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

namespace K = QVTImportKey;

QVariantList householdRegisters(int count)
{
    const QStringList expense = {"Groceries", "Dining", "Auto:Fuel", "Auto:Insurance", "Utilities:Electric",
                                 "Utilities:Water", "Housing:Rent", "Medical", "Clothing", "Gifts",
                                 "Travel:Air", "Travel:Hotel", "Books", "Phone"};
    const QStringList income = {"Salary", "Interest", "Bonus"};
    const QStringList payees = {"Acme Store", "Corner Grocer", "Fuel Stop", "City Power", "Water Works", "Landlord",
                                "Dr. Smith", "Book Nook", "Air Line", "Hotel One", "Phone Co", "Employer Inc"};
    const QStringList accounts = {"Checking", "Savings", "Visa", "Wallet"};
    QHash<QString, QVariantList> transactions;
    QRandomGenerator random(7);
    const QDateTime start(QDate(2006, 1, 1), QTime(12, 0), QTimeZone::utc());
    const mirvo::Decimal cent = mirvo::Decimal::fromString(u"0.01");
    const auto money = [&](int low, int high) { return mirvo::Decimal(random.bounded(low, high)) * cent; };
    for (int i = 0; i < count; ++i) {
        const QDateTime date = start.addDays(qint64(i) * 7300 / count);
        const int kind = random.bounded(100);
        QString account = QStringList{"Checking", "Checking", "Visa", "Wallet"}.at(random.bounded(4));
        QVariantMap item{{K::date, date}, {K::payee, payees.at(random.bounded(payees.size()))}, {K::import, true}};
        if (kind < 8) {
            account = QStringLiteral("Checking");
            item.insert(K::amount, QVariant::fromValue(money(1000, 400000)));
            item.insert(K::category, income.at(random.bounded(income.size())));
        } else if (kind < 14) {
            account = QStringLiteral("Checking");
            item.insert(K::amount, QVariant::fromValue(-money(1000, 200000)));
            item.insert(K::category, random.bounded(2) ? QStringLiteral("Savings") : QStringLiteral("Visa"));
            item.insert(K::transactionTypeName, QStringLiteral("Transfer"));
        } else if (kind < 24) {
            QVariantList splits;
            mirvo::Decimal total(0);
            for (int part = random.bounded(2, 5); part > 0; --part) {
                const mirvo::Decimal amount = -money(100, 20000);
                total = total + amount;
                splits.append(QVariantMap{{K::category, expense.at(random.bounded(expense.size()))},
                                          {K::amount, QVariant::fromValue(amount)},
                                          {K::isSplit, true}});
            }
            item.insert(K::amount, QVariant::fromValue(total));
            item.insert(K::splits, splits);
        } else {
            item.insert(K::amount, QVariant::fromValue(-money(100, 30000)));
            item.insert(K::category, expense.at(random.bounded(expense.size())));
        }
        transactions[account].append(item);
    }
    QVariantList registers;
    for (const QString &name : accounts)
        registers.append(QVariantMap{{K::name, name},
                                     {K::registerType, name == QLatin1String("Visa") ? 1 : name == QLatin1String("Wallet") ? 8 : 0},
                                     {K::transactions, transactions.value(name)}});
    return registers;
}

void BM_NewDocumentFromHouseholdRegisters(benchmark::State &state)
{
    const QVariantList registers = householdRegisters(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        BenchDocument document(folder.filePath(QStringLiteral("Household.mirvodoc")));
        auto operation = std::make_shared<QVTQIFImportOperation>();
        operation->setAccountsPackage(document.package);
        operation->setParsedRegisters(registers);
        operation->setDefaultCurrencyInfo({QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")});
        mirvo::OperationQueue queue;
        state.ResumeTiming();

        queue.addOperation(operation);
        operation->waitUntilFinished();
        if (operation->error())
            state.SkipWithError(operation->error().localizedDescription().toStdString().c_str());

        state.PauseTiming();
        operation.reset();
        QCoreApplication::processEvents();
        document.close();
        state.ResumeTiming();
    }
    state.counters["transactions"] = double(state.range(0));
}
// Runs the generator into the folder; the QIF file's path, empty on failure.
QString householdQIF(const QTemporaryDir &folder, int count)
{
    QProcess generator;
    generator.start(QStringLiteral("python3"), {QStringLiteral(MIRVO_SOURCE_DIR "/tools/testdata/gen_household.py"),
                                                QString::number(count), folder.path()});
    if (!generator.waitForFinished(120000) || generator.exitCode() != 0)
        return {};
    return folder.filePath(QStringLiteral("household.qif"));
}

void BM_NewDocumentFromHouseholdQIF(benchmark::State &state)
{
    QTemporaryDir files;
    const QString qif = householdQIF(files, int(state.range(0)));
    if (qif.isEmpty()) {
        state.SkipWithError("gen_household.py did not run");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        BenchDocument document(folder.filePath(QStringLiteral("Household.mirvodoc")));
        auto operation = std::make_shared<QVTQIFImportOperation>();
        operation->setAccountsPackage(document.package);
        operation->setSourceFilePath(qif);
        operation->setDateFormat(QStringLiteral("MM/dd/yyyy"));
        operation->setDefaultCurrencyInfo({QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$")});
        mirvo::OperationQueue queue;
        state.ResumeTiming();

        queue.addOperation(operation);
        operation->waitUntilFinished();
        if (operation->error() || operation->createdAccounts().size() != 4)
            state.SkipWithError("the household was not imported");

        state.PauseTiming();
        operation.reset();
        QCoreApplication::processEvents();
        document.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewDocumentFromHouseholdQIF)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_NewDocumentFromHouseholdRegisters)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
