/*
 * Evaluates one operator of a typed expression on Decimal operands. The rank tells which operator
 * binds tighter, the default operand can stand in for a left side that was not typed, and the
 * calculation hands both operands to the Decimal class. No method here changes the operator once
 * it is built.
 */
#include "base/QVTFNumberFormatterOperator.h"

#include "base/QVTFNSDecimalNumber_Utils.h"
#include "locale/NumberFormatter.h"

using mirvo::Decimal;
using mirvo::DecimalStatus;

// The prefix flag survives only for a plus or minus; a Multiply passed with true is stored as an
// ordinary operator.
QVTFNumberFormatterOperator::QVTFNumberFormatterOperator(std::int32_t type, bool prefix)
    : m_type(type), m_prefix(prefix && (type == Add || type == Subtract))
{
}

int QVTFNumberFormatterOperator::rank() const
{
    // A sign gets 5, so in "2 * -3" it outranks the Multiply at 2.
    return m_prefix ? Group + 1 : m_type;
}

int QVTFNumberFormatterOperator::numberOfOpperands() const
{
    return m_type == Group ? 1 : 2;
}

std::optional<Decimal> QVTFNumberFormatterOperator::defaultOpperand(bool /*decimalNumbers*/) const
{
    switch (m_type) {
    case Add:
    case Subtract:
        return Decimal();
    case Multiply:
        return qvtfOne();
    default:
        return std::nullopt;
    }
}

std::optional<Decimal> QVTFNumberFormatterOperator::numberByPerformingOperationLeft(
    const std::optional<Decimal> &left, const std::optional<Decimal> &right, mirvo::Error *error) const
{
    // Tested before the check for missing operands, since a group needs just one of the two.
    if (m_type == Group)
        return left ? left : right;
    if (!left || !right)
        return std::nullopt;

    DecimalStatus status = DecimalStatus::Ok;
    Decimal result;
    switch (m_type) {
    case Add:
        result = left->add(*right, mirvo::DecimalBehavior::defaultBehavior(), &status);
        break;
    case Subtract:
        result = left->subtract(*right, mirvo::DecimalBehavior::defaultBehavior(), &status);
        break;
    case Multiply:
        result = left->multiply(*right, mirvo::DecimalBehavior::defaultBehavior(), &status);
        break;
    case Divide:
        result = left->divide(*right, mirvo::DecimalBehavior::defaultBehavior(), &status);
        break;
    default:
        return std::nullopt;
    }
    // A NaN that arrives with an Ok status is also reported as an error instead of being returned.
    if (status != DecimalStatus::Ok || result.isNaN()) {
        const QString reason = status != DecimalStatus::Ok ? mirvo::decimalStatusDescription(status)
                                                           : QStringLiteral("Not a number");
        mirvo::setError(error, mirvo::Error(QString::fromLatin1(mirvo::kCocoaErrorDomain), mirvo::kFormattingError,
                                            reason));
        return std::nullopt;
    }
    return result;
}
