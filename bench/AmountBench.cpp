// Benchmarks of this area: reading amount text as the importers do, and
// writing amount text as every register and report row does.
#include <benchmark/benchmark.h>

#include "base/QVTFNumberFormatter.h"
#include "base/XNSDecimalNumber.h"
#include "decimal/Decimal.h"
#include "locale/Locale.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace {

// Texts as bank files and typed fields bring them.
const QStringList &amountTexts()
{
    // Built on the first call and returned by reference, so the timed loop never pays for making
    // the strings. The texts mix point, comma, apostrophe and space as separators.
    static const QStringList texts = {
        QStringLiteral("$1,234.56"),  QStringLiteral("-1.234,56"),       QStringLiteral("1'234.50"),
        QStringLiteral("12,5"),       QStringLiteral("1 234,56"),        QStringLiteral("-45.00"),
        QStringLiteral("0.00"),       QStringLiteral("+5"),              QStringLiteral("(12.34)"),
        QStringLiteral("1234567.89"), QStringLiteral("  -1,234,567.00 "), QStringLiteral("EUR 99,99"),
    };
    return texts;
}

std::vector<mirvo::Decimal> amounts()
{
    std::vector<mirvo::Decimal> values;
    // The mantissas count hundredths: i = 0, 1, 2 give the magnitudes 0.13, 79.32 and 158.51, and
    // i = 63 gives 4989.10. The default value added afterwards is the 65th entry.
    for (int i = 0; i < 64; ++i)
        values.push_back(mirvo::Decimal::fromParts(mirvo::Decimal::Mantissa(i * 7919 + 13), -2, i % 3 == 0));
    values.push_back(mirvo::Decimal());
    return values;
}

void BM_DecimalNumberFromCurrencyString(benchmark::State &state)
{
    const QStringList &texts = amountTexts();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decimalNumberFromCurrencyString(texts.at(i)));
        // Each round reads one text and wraps after the twelfth, so items processed equals
        // iterations.
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalNumberFromCurrencyString);

void BM_LocalizedString(benchmark::State &state)
{
    // Argument 0 runs as en_US and 1 as de_DE. The locale stays current after the benchmark
    // returns.
    mirvo::Locale::setCurrent(mirvo::Locale(state.range(0) == 0 ? QStringLiteral("en_US") : QStringLiteral("de_DE")));
    const std::vector<mirvo::Decimal> values = amounts();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(localizedString(values[i]));
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocalizedString)->Arg(0)->Arg(1);

void BM_ExpressionValue(benchmark::State &state)
{
    // Set here because BM_LocalizedString may have left de_DE current, while the text below writes
    // its decimals with a point. In ordinary arithmetic that text comes to 12.50 + 3 * 1.75 / 4 =
    // 13.8125.
    mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
    QVTFNumberFormatter formatter;
    formatter.setGeneratesDecimalNumbers(true);
    formatter.setNumberStyle(mirvo::NumberFormatter::Style::Decimal);
    const QString text = QStringLiteral("12.50 + 3 * [2 - 0.25] / 4");
    for (auto _ : state)
        benchmark::DoNotOptimize(formatter.numberFromString(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionValue);

} // namespace
