// Benchmarks of mirvo::Decimal: the arithmetic that registers, balances and
// reports run for every row. Operands cycle through a small table so that
// nothing folds to a constant.
#include "decimal/Decimal.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <random>
#include <vector>

using mirvo::Decimal;
using mirvo::DecimalBehavior;
using mirvo::RoundingMode;

namespace {

// Both operand tables of a benchmark hold exactly this many entries, so one masked index walks
// them in step. A length of 1000 would break the wrap: 8 & 999 is 0, so the index would never get
// past 7.
constexpr std::size_t kTableSize = 1024; // a power of two: index & (size - 1)

// Amounts in cents, like a register's line items.
std::vector<Decimal> amounts(int exponent = -2, int digits = 6, std::uint64_t seed = 1)
{
    // A fixed seed gives the same table on every run, so timings of two builds compare the same
    // operands.
    std::mt19937_64 random(seed);
    // Grows to ten to the power of digits. The defaults give mantissas from 1 to 1,000,000, which
    // at exponent -2 are amounts from 0.01 to 10000.00. More than 19 digits would overflow the
    // 64-bit limit.
    std::uint64_t limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    std::vector<Decimal> values;
    values.reserve(kTableSize);
    for (std::size_t i = 0; i < kTableSize; ++i) {
        // The + 1 keeps zero out of the table, which the division benchmark relies on for its
        // divisors. Drawing the mantissa in its own statement also fixes the order of the two
        // random draws; as arguments of one call their order would be unspecified.
        const auto mantissa = Decimal::Mantissa(random() % limit + 1);
        values.push_back(Decimal::fromParts(mantissa, exponent, random() % 4 == 0));
    }
    return values;
}

// Operands of 38 significant digits, 18 before the decimal point and 20 after it. They are built
// as text because one 64-bit draw cannot supply that many digits.
std::vector<Decimal> wideValues(std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::vector<Decimal> values;
    values.reserve(kTableSize);
    for (std::size_t i = 0; i < kTableSize; ++i) {
        // The first digit is drawn from 1 to 9, since a leading zero would shorten the mantissa
        // and could not count as a significant digit.
        QString digits = QString::number(1 + random() % 9);
        while (digits.size() < 38)
            digits += QString::number(random() % 10);
        values.push_back(Decimal::fromString(digits + QStringLiteral("e-20")));
    }
    return values;
}

void BM_DecimalAddSameExponent(benchmark::State &state)
{
    // Different seeds keep the two tables from being equal, while the shared exponent lets the
    // mantissas be added without scaling.
    const std::vector<Decimal> a = amounts(-2, 6, 1);
    const std::vector<Decimal> b = amounts(-2, 6, 2);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i] + b[i]);
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalAddSameExponent);

void BM_DecimalAddMixedExponents(benchmark::State &state)
{
    const std::vector<Decimal> a = amounts(-2, 6, 1);
    const std::vector<Decimal> b = amounts(-1, 4, 2);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i] + b[i]);
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalAddMixedExponents);

// A running balance over a register, as a balance recalculation does it.
void BM_DecimalRunningBalance(benchmark::State &state)
{
    const std::vector<Decimal> a = amounts(-2, 6, 3);
    for (auto _ : state) {
        // Starts afresh in each iteration, so every pass sums the same 1024 amounts and the
        // balance does not grow with the iteration count.
        Decimal balance;
        for (const Decimal &amount : a)
            balance += amount;
        benchmark::DoNotOptimize(balance);
    }
    // One iteration here is a whole table of additions, unlike the single operation timed
    // elsewhere; the item count lets the report give a rate per addition.
    state.SetItemsProcessed(state.iterations() * std::int64_t(kTableSize));
}
BENCHMARK(BM_DecimalRunningBalance);

// The operands barely overlap: one reaches up to 18 integer digits, the other down to the 30th
// decimal place, so an exact sum can need 48 digits.
void BM_DecimalAddWide(benchmark::State &state)
{
    const std::vector<Decimal> a = wideValues(4);
    const std::vector<Decimal> b = amounts(-30, 12, 5);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i] + b[i]);
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalAddWide);

void BM_DecimalSubtract(benchmark::State &state)
{
    const std::vector<Decimal> a = amounts(-2, 6, 6);
    const std::vector<Decimal> b = amounts(-2, 6, 7);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i] - b[i]);
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalSubtract);

// A currency conversion: amount × exchange rate, rounded to cents.
void BM_DecimalMultiplyByRateToCents(benchmark::State &state)
{
    const std::vector<Decimal> a = amounts(-2, 6, 8);
    // Rates run from 0.000001 to 10.000000. An exact product with an amount in cents has eight
    // decimal places, which leaves six to round away.
    const std::vector<Decimal> rate = amounts(-6, 7, 9);
    const DecimalBehavior cents = DecimalBehavior::rounding(2, RoundingMode::Plain);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i].multiply(rate[i], cents));
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalMultiplyByRateToCents);

void BM_DecimalMultiply(benchmark::State &state)
{
    // Mantissas of at most 1,000,000 and 100,000 give products up to 10^11, well within 64 bits;
    // the wide variant covers the other end.
    const std::vector<Decimal> a = amounts(-2, 6, 10);
    const std::vector<Decimal> b = amounts(-4, 5, 11);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i] * b[i]);
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalMultiply);

// Two 38-digit mantissas have an exact product of 75 or 76 digits.
void BM_DecimalMultiplyWide(benchmark::State &state)
{
    const std::vector<Decimal> a = wideValues(12);
    const std::vector<Decimal> b = wideValues(13);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i] * b[i]);
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalMultiplyWide);

void BM_DecimalDivide(benchmark::State &state)
{
    const std::vector<Decimal> a = amounts(-2, 6, 14);
    // Whole divisors from 1 to 100, never zero. Many quotients do not terminate, as with 10.00 /
    // 3.
    const std::vector<Decimal> b = amounts(0, 2, 15);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i] / b[i]);
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalDivide);

void BM_DecimalDivideWide(benchmark::State &state)
{
    const std::vector<Decimal> a = wideValues(16);
    const std::vector<Decimal> b = wideValues(17);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i] / b[i]);
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalDivideWide);

void BM_DecimalCompareSameExponent(benchmark::State &state)
{
    const std::vector<Decimal> a = amounts(-2, 6, 18);
    const std::vector<Decimal> b = amounts(-2, 6, 19);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i].compare(b[i]));
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalCompareSameExponent);

void BM_DecimalCompareMixedExponents(benchmark::State &state)
{
    const std::vector<Decimal> a = amounts(-2, 6, 20);
    // One decimal place against two, so equal values can have different mantissas: 5.6 is 56 here
    // and 560 in hundredths.
    const std::vector<Decimal> b = amounts(-1, 7, 21);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i].compare(b[i]));
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalCompareMixedExponents);

void BM_DecimalFromString(benchmark::State &state)
{
    // The texts are made before the loop so that only parsing is timed.
    std::vector<QString> texts;
    for (const Decimal &d : amounts(-2, 8, 22))
        texts.push_back(d.toString());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Decimal::fromString(texts[i]));
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalFromString);

void BM_DecimalToString(benchmark::State &state)
{
    const std::vector<Decimal> a = amounts(-2, 8, 23);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i].toString());
        i = (i + 1) & (kTableSize - 1);
    }
}
BENCHMARK(BM_DecimalToString);

} // namespace
