// Loan arithmetic: a 30-year mortgage's payoff table (360 rows), its level
// payment, and a credit card's minimum-payment table.
#include "QVTLoanInfo.h"
#include "QVTRevolvingCreditInfo.h"

#include <benchmark/benchmark.h>

using mirvo::Decimal;

namespace {

// Reads amounts and rates from text, not from a double, in which a value such as 0.06 has no exact
// form.
Decimal decimalOf(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

QVTLoanInfo mortgage(const char *compounding)
{
    QVTLoanInfo loan(nullptr, 0);
    loan.setCompoundingPeriodsPerYear(decimalOf(compounding));
    // The payment is worked out for the same 100000.00 at 0.06 that the payoff table is run with.
    // Changing the figures in only one place would alter the number of rows and so what is timed.
    loan.setMinPaymentAmount(loan.calculateMinimumPaymentForPrincipal(decimalOf("100000.00"), decimalOf("0.06"), 360));
    return loan;
}

void BM_MortgagePayoffTable(benchmark::State &state, const char *compounding)
{
    // Built before the loop, so the table's time leaves out the calculation of the payment, which
    // BM_LevelPayment measures by itself.
    const QVTLoanInfo loan = mortgage(compounding);
    const Decimal balance = decimalOf("100000.00"), rate = decimalOf("0.06");
    for (auto _ : state) {
        const QVTLoanPaymentInfos rows = loan.paymentInfosForBalance(balance, std::nullopt, rate, nullptr);
        benchmark::DoNotOptimize(rows.size());
    }
}
// The last argument reaches the benchmark as compounding: 12 periods a year here, 2 in the next,
// with all else equal, so the two times compare directly.
BENCHMARK_CAPTURE(BM_MortgagePayoffTable, monthly_compounding, "12")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MortgagePayoffTable, semi_annual_compounding, "2")->Unit(benchmark::kMicrosecond);

void BM_LevelPayment(benchmark::State &state)
{
    QVTLoanInfo loan(nullptr, 0);
    loan.setCompoundingPeriodsPerYear(decimalOf("2"));
    const Decimal principal = decimalOf("100000.00"), rate = decimalOf("0.06");
    for (auto _ : state)
        benchmark::DoNotOptimize(loan.calculateMinimumPaymentForPrincipal(principal, rate, 360));
}
BENCHMARK(BM_LevelPayment)->Unit(benchmark::kMicrosecond);

void BM_CreditCardTable(benchmark::State &state)
{
    // Used just as constructed, with no payment terms set, so the table follows the class's own
    // defaults.
    const QVTRevolvingCreditInfo card(nullptr, 0);
    const Decimal balance = decimalOf("5000.00"), rate = decimalOf("0.1999");
    for (auto _ : state)
        benchmark::DoNotOptimize(card.paymentInfosForBalance(balance, std::nullopt, rate, nullptr).size());
}
BENCHMARK(BM_CreditCardTable)->Unit(benchmark::kMicrosecond);

} // namespace
