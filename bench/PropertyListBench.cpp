// Benchmarks of keyed archives and binary property lists: the transport
// form of many transactions (copy and paste, templates, sync messages) is an
// archive of one dictionary per transaction, written while the UI waits.
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "archive/PropertyList.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTimeZone>

using mirvo::Error;
using mirvo::KeyedArchiver;
using mirvo::KeyedUnarchiver;
using mirvo::PropertyList;

namespace {

// Ten keys like a transaction's: ids, texts that repeat and texts that do
// not, amounts, dates, flags.
QVariantList transactions(int count)
{
    // A fixed start in UTC gives the same dates on any machine, whatever its time zone.
    const QDateTime start(QDate(2006, 1, 1), QTime(9, 0), QTimeZone::utc());
    // Five names shared by all transactions, one with an accent: a binary property list stores
    // that one as UTF-16 and the others as ASCII.
    const QString payees[] = {QStringLiteral("Grocer"), QStringLiteral("Caf\u00e9 Noir"), QStringLiteral("Rent"),
                              QStringLiteral("Salary"), QStringLiteral("Fuel")};
    QVariantList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        QVariantMap map;
        // The index is padded to twelve digits, so i = 42 ends in 000000000042. The ids all differ
        // and have the same length, so no id can be stored once for two transactions.
        map.insert(QStringLiteral("uniqueId"), QStringLiteral("5C1D2B7E-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
        map.insert(QStringLiteral("payee"), payees[i % 5]);
        map.insert(QStringLiteral("memo"), QStringLiteral("Memo %1").arg(i));
        // Whole cents as a double: i = 1234 gives -12.34. The amounts start over after 10,000
        // transactions, so in a list of 50,000 each occurs five times.
        map.insert(QStringLiteral("amount"), -double(i % 10000) / 100.0);
        // One hour apart, so no two dates are equal.
        map.insert(QStringLiteral("date"), start.addSecs(qint64(i) * 3600));
        map.insert(QStringLiteral("accountIndex"), QVariant::fromValue<qint64>(i % 40));
        map.insert(QStringLiteral("categoryIndex"), QVariant::fromValue<qint64>(i % 200));
        map.insert(QStringLiteral("cleared"), i % 3 == 0);
        map.insert(QStringLiteral("checkNumber"), QVariant::fromValue<qint64>(1000 + i));
        map.insert(QStringLiteral("typeName"), i % 2 ? QStringLiteral("Deposit") : QStringLiteral("Withdrawal"));
        list.append(map);
    }
    return list;
}

// Shared by both archive benchmarks. An empty result is taken as failure: the archiver's message
// goes to the benchmark state and the empty bytes are still returned.
QByteArray archive(const QVariantList &list, benchmark::State &state)
{
    Error error;
    QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(list, &error);
    if (bytes.isEmpty())
        state.SkipWithError(error.localizedDescription().toStdString().c_str());
    return bytes;
}

void BM_ArchiveDictionaries(benchmark::State &state)
{
    const QVariantList list = transactions(int(state.range(0)));
    // Kept outside the loop because the counter below reports the size of one archive, the last,
    // and not a sum over the rounds.
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = archive(list, state);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_ArchiveDictionaries)->Arg(8000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_UnarchiveDictionaries(benchmark::State &state)
{
    const QVariantList list = transactions(int(state.range(0)));
    // Archived once before the loop, so only the reading back is timed.
    const QByteArray bytes = archive(list, state);
    // The class names the unarchiver may create; the list is the same for every round, so it is
    // fetched once.
    const QStringList allowed = KeyedUnarchiver::propertyListClasses();
    for (auto _ : state) {
        // New for each round, so the check below sees only this round's error.
        Error error;
        const QVariant value = KeyedUnarchiver::unarchive(bytes, allowed, &error);
        // Two checks, as an archive could read without an error and still give fewer entries. A
        // value that is not a list turns into an empty one and fails the count.
        if (!error.isNull() || value.toList().size() != list.size()) {
            state.SkipWithError("the archive did not read back");
            break;
        }
    }
}
BENCHMARK(BM_UnarchiveDictionaries)->Arg(8000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The property list alone, without the archive's object graph.
void BM_WriteBinaryPropertyList(benchmark::State &state)
{
    // The same list and sizes as in BM_ArchiveDictionaries, so the difference between the two
    // times shows what the archive's object graph adds.
    const QVariantList list = transactions(int(state.range(0)));
    for (auto _ : state) {
        Error error;
        const QByteArray bytes = PropertyList::write(list, PropertyList::Format::Binary, &error);
        // Written bytes are never empty for a list that was stored, so empty means failure, and
        // the loop ends at once.
        if (bytes.isEmpty()) {
            state.SkipWithError("the property list was not written");
            break;
        }
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_WriteBinaryPropertyList)->Arg(8000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ReadBinaryPropertyList(benchmark::State &state)
{
    const QVariantList list = transactions(int(state.range(0)));
    Error error;
    // The list is written here, untimed. If that fails, the empty bytes cannot give the right
    // number of entries, so the count check in the loop catches it too.
    const QByteArray bytes = PropertyList::write(list, PropertyList::Format::Binary, &error);
    for (auto _ : state) {
        const QVariant value = PropertyList::readBinary(bytes, &error);
        // Only the number of entries is compared, which keeps the check small beside the reading;
        // the values inside the dictionaries are not looked at.
        if (value.toList().size() != list.size()) {
            state.SkipWithError("the property list did not read back");
            break;
        }
    }
}
BENCHMARK(BM_ReadBinaryPropertyList)->Arg(8000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
