// Loan arithmetic, without a document (amounts in error texts are plain).
//
//   {"op":"loan.payment","principal":"100000.00","rate":"0.06","interval":0,"compounding":"12","payments":360}
//       {"periodicRate","payment","paymentsPerYear","intervalName"}: the
//       level payment of a fixed-rate loan; the rate as given (a fraction);
//       without "compounding" interest compounds once a payment.
//   {"op":"loan.schedule","kind":"fixed|revolving","balance":"…","payment":null,"minPayment":"…",
//    "rate":"…","interval":0,"compounding":"12","proportion":"0.01"}
//       {"rows":[[1,"500.00","99.55","99900.45"],…],"minimumPayment":"599.55"|null},
//       or the calculator's error. Without "proportion" revolving credit
//       repays 0.01 of the balance besides the interest.
// Decimals are text (a JSON number is read by its shortest text).
#include "ProbeRegistry.h"

#include "QVTLoanInfo.h"
#include "QVTRevolvingCreditInfo.h"

#include <QJsonArray>

#include <memory>

using mirvo::Decimal;

namespace MIRVO_PROBE_FILE_ID {

// Absent or null: none; text or a number: the decimal; anything else is malformed.
bool loanDecimalField(const QJsonObject &request, const char *key, std::optional<Decimal> *value,
                      mirvo::Error *error)
{
    // A missing key reads as Undefined and an explicit null as Null; both end as success with no
    // value, so callers must test the optional and not just the return.
    const QJsonValue field = request.value(QLatin1String(key));
    *value = std::nullopt;
    if (field.isUndefined() || field.isNull())
        return true;
    Decimal number;
    if (field.isString())
        number = Decimal::fromString(field.toString());
    else if (field.isDouble())
        number = Decimal::fromDouble(field.toDouble());
    // A boolean, array or object goes through neither conversion, so the kind is tested as well as
    // NaN. On failure the value stays empty, having been cleared above.
    if (number.isNaN() || !(field.isString() || field.isDouble())) {
        *error = probeMalformed(QStringLiteral("\"%1\" is not a decimal").arg(QLatin1String(key)));
        return false;
    }
    *value = number;
    return true;
}

// Turns the empty result that loanDecimalField accepts into an error. The output is written only
// on success.
bool requiredLoanDecimal(const QJsonObject &request, const char *key, Decimal *value, mirvo::Error *error)
{
    std::optional<Decimal> read;
    if (!loanDecimalField(request, key, &read, error))
        return false;
    if (!read) {
        *error = probeMalformed(QStringLiteral("\"%1\" is required").arg(QLatin1String(key)));
        return false;
    }
    *value = *read;
    return true;
}

// An empty value becomes JSON null, so the key stays in the answer.
QJsonValue loanDecimalJson(const std::optional<Decimal> &value)
{
    return value ? QJsonValue(value->toString()) : QJsonValue(QJsonValue::Null);
}

ProbeResult loanPayment(const QJsonObject &request)
{
    mirvo::Error error;
    Decimal principal, rate;
    std::optional<Decimal> compounding;
    // The chain stops at the first field that fails, so the error names that one: principal, then
    // rate, then compounding.
    if (!requiredLoanDecimal(request, "principal", &principal, &error) || !requiredLoanDecimal(request, "rate", &rate, &error)
        || !loanDecimalField(request, "compounding", &compounding, &error))
        return ProbeResult::fail(error);
    const std::optional<int> interval = probeOptionalInt(request, "interval", &error);
    const std::optional<int> payments = probeOptionalInt(request, "payments", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    // The count is required, and a negative one is refused because it is cast to unsigned below,
    // where -1 would become 18446744073709551615. Zero passes.
    if (!payments || *payments < 0)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"payments\" is a count")));

    QVTLoanInfo loan(nullptr, interval.value_or(0));
    // The fallback is the loan's own payments per year, so the loan must already have its
    // interval. This comes before the periodic rate and payment are asked for.
    loan.setCompoundingPeriodsPerYear(compounding.value_or(loan.numberOfPaymentsPerYear()));
    const QString name = QVTRevolvingCreditInfo::displayNameForPaymentIntervalType(loan.paymentIntervalType());
    QJsonObject result;
    result.insert(QStringLiteral("periodicRate"), loan.periodicCompoundingRateForInterestRate(rate).toString());
    result.insert(QStringLiteral("payment"),
                  loanDecimalJson(loan.calculateMinimumPaymentForPrincipal(principal, rate, std::uint64_t(*payments))));
    result.insert(QStringLiteral("paymentsPerYear"), loan.numberOfPaymentsPerYear().toString());
    result.insert(QStringLiteral("intervalName"), name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(name));
    return ProbeResult::ok(result);
}

// Both kinds are held through one QVTLoanInfoProtocol pointer, so the rows and the minimum payment
// are produced by the same code whichever calculator was built.
ProbeResult loanSchedule(const QJsonObject &request)
{
    mirvo::Error error;
    // Only read here; its text is judged after the numbers, so a bad balance is reported before an
    // unknown kind.
    const std::optional<QString> kind = probeOptionalString(request, "kind", &error);
    Decimal balance, rate;
    std::optional<Decimal> payment, minPayment, compounding, proportion;
    if (!error.isNull() || !requiredLoanDecimal(request, "balance", &balance, &error)
        || !requiredLoanDecimal(request, "rate", &rate, &error) || !loanDecimalField(request, "payment", &payment, &error)
        || !loanDecimalField(request, "minPayment", &minPayment, &error)
        || !loanDecimalField(request, "compounding", &compounding, &error)
        || !loanDecimalField(request, "proportion", &proportion, &error))
        return ProbeResult::fail(error);
    const int interval = probeOptionalInt(request, "interval", &error).value_or(0);
    if (!error.isNull())
        return ProbeResult::fail(error);

    std::unique_ptr<QVTLoanInfoProtocol> calculator;
    // An absent kind counts as fixed and takes this branch, so *kind holds a value when the next
    // test reads it. The match is exact: "Fixed" is refused.
    if (kind.value_or(QStringLiteral("fixed")) == QLatin1String("fixed")) {
        auto loan = std::make_unique<QVTLoanInfo>(nullptr, interval);
        loan->setCompoundingPeriodsPerYear(compounding.value_or(loan->numberOfPaymentsPerYear()));
        // "minPayment" and "compounding" reach only the fixed calculator, and "proportion" only
        // the revolving one. The other kind still checks them as decimals but does not use them.
        loan->setMinPaymentAmount(minPayment);
        calculator = std::move(loan);
    } else if (*kind == QLatin1String("revolving")) {
        auto card = std::make_unique<QVTRevolvingCreditInfo>(nullptr, interval);
        if (proportion)
            card->setProportionTowardBalance(*proportion);
        calculator = std::move(card);
    } else {
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"kind\" is fixed or revolving")));
    }

    // An empty payment is handed on as it is, leaving the calculator to decide what is paid.
    const QVTLoanPaymentInfos rows = calculator->paymentInfosForBalance(balance, payment, rate, &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    // Each row is number, interest, principal, balance left. In the row shown at the top, 500.00 +
    // 99.55 makes the 599.55 paid, and 100000.00 - 99.55 leaves 99900.45.
    QJsonArray table;
    for (const QVTLoanPaymentInfo &row : rows)
        table.append(QJsonArray{qint64(row.paymentNumber), row.interestPayment.toString(),
                                row.principlePayment.toString(), row.remainingBalance.toString()});
    QJsonObject result;
    result.insert(QStringLiteral("rows"), table);
    // Asked for the opening balance and rate, so a "payment" in the request is not passed to it.
    result.insert(QStringLiteral("minimumPayment"), loanDecimalJson(calculator->minimumPaymentForBalance(balance, rate)));
    return ProbeResult::ok(result);
}

} // namespace

MIRVO_PROBE_OP("loan.payment", loanPayment);
MIRVO_PROBE_OP("loan.schedule", loanSchedule);
