/*
 * Holds rounding and error rules as raw numeric codes and applies them in two ways. behavior()
 * translates them into the settings decimal arithmetic takes, and exceptionDuringOperation()
 * decides what a failed operation yields. Both read the codes alike, so a condition that does not
 * raise in the first has a substitute in the second.
 */
#include "base/QVTFDecimalNumberHandler.h"

using mirvo::Decimal;
using mirvo::DecimalStatus;

// The codes are stored unchecked; unknown values get their meaning only when behavior() or
// behaviorFor() is used, and the getters return them as given.
QVTFDecimalNumberHandler::QVTFDecimalNumberHandler(std::uint64_t roundingMode, std::int16_t scale,
                                                   std::int32_t exactnessBehavior, std::int32_t overflowBehavior,
                                                   std::int32_t underflowBehavior,
                                                   std::int32_t divideByZeroBehavior)
    : m_roundingMode(roundingMode),
      m_decimalScale(scale),
      m_exactnessBehavior(exactnessBehavior),
      m_overflowBehavior(overflowBehavior),
      m_underflowBehavior(underflowBehavior),
      m_divideByZeroBehavior(divideByZeroBehavior)
{
}

QVTFDecimalNumberHandler QVTFDecimalNumberHandler::decimalNumberHandlerWithRoundingMode(
    std::uint64_t roundingMode, std::int16_t scale, std::int32_t exactnessBehavior, std::int32_t overflowBehavior,
    std::int32_t underflowBehavior, std::int32_t divideByZeroBehavior)
{
    return QVTFDecimalNumberHandler(roundingMode, scale, exactnessBehavior, overflowBehavior, underflowBehavior,
                                    divideByZeroBehavior);
}

mirvo::DecimalBehavior QVTFDecimalNumberHandler::behavior() const
{
    // Stays in force for 0 and for any code the switch does not list.
    mirvo::RoundingMode mode = mirvo::RoundingMode::Plain;
    switch (m_roundingMode) {
    case 1:
        mode = mirvo::RoundingMode::Down;
        break;
    case 2:
        mode = mirvo::RoundingMode::Up;
        break;
    case 3:
        mode = mirvo::RoundingMode::Bankers;
        break;
    default:
        break;
    }
    mirvo::DecimalBehavior b = mirvo::DecimalBehavior::rounding(m_decimalScale, mode);
    // Only 1 and 2 keep a condition from raising; 0, 3 and -1 all raise.
    auto raises = [](std::int32_t code) { return code != NoValue && code != Zero; };
    b.raiseOnExactness = raises(m_exactnessBehavior);
    b.raiseOnOverflow = raises(m_overflowBehavior);
    b.raiseOnUnderflow = raises(m_underflowBehavior);
    b.raiseOnDivideByZero = raises(m_divideByZeroBehavior);
    return b;
}

std::int32_t QVTFDecimalNumberHandler::behaviorFor(DecimalStatus error) const
{
    switch (error) {
    case DecimalStatus::LossOfPrecision:
        return m_exactnessBehavior;
    case DecimalStatus::Underflow:
        return m_underflowBehavior;
    case DecimalStatus::Overflow:
        return m_overflowBehavior;
    case DecimalStatus::DivideByZero:
        return m_divideByZeroBehavior;
    // A status with no rule of its own raises, whatever the stored codes say.
    default:
        return Raise;
    }
}

// Just one output is written per call: `substitute` when the answer is true, `raised` when it is
// false. With an overflow code of 2, an overflow answers true and zero; with 0 it answers false
// and fills the error.
bool QVTFDecimalNumberHandler::exceptionDuringOperation(DecimalStatus error, const Decimal &leftOperand,
                                                        const Decimal &rightOperand,
                                                        std::optional<Decimal> *substitute,
                                                        mirvo::Error *raised) const
{
    switch (behaviorFor(error)) {
    case NoValue:
        // A caller that needs only the yes or no may pass null.
        if (substitute)
            substitute->reset();
        return true;
    case Zero:
        if (substitute)
            *substitute = Decimal();
        return true;
    default:
        break;
    }
    // The status number serves both as the error's code and as the first value in its text.
    const int code = static_cast<int>(error);
    mirvo::setError(raised, mirvo::Error(QStringLiteral("NSDecimalNumber calculation error"), code,
                                         QStringLiteral("The error was %1 for left=%2 and right=%3")
                                             .arg(code)
                                             .arg(leftOperand.toString(), rightOperand.toString())));
    return false;
}
