#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <cstdint>
#include <optional>

// A stored set of decimal rounding and error rules, kept for archived
// objects that hold one. Behaviour codes: 1 gives no substitute value, 2
// substitutes zero, any other raises.
class QVTFDecimalNumberHandler
{
public:
    enum Behavior : std::int32_t { Raise = 0, NoValue = 1, Zero = 2 };

    // Archive keys of the fields.
    static constexpr auto kRoundingModeKey = "roundingMode";
    static constexpr auto kDecimalScaleKey = "decimalScale";
    static constexpr auto kExactnessBehaviorKey = "exactnessBehavior";
    static constexpr auto kOverflowBehaviorKey = "overflowBehavior";
    static constexpr auto kUnderflowBehaviorKey = "underflowBehavior";
    static constexpr auto kDivideByZeroBehaviorKey = "divideByZeroBehavior";

    QVTFDecimalNumberHandler(std::uint64_t roundingMode, std::int16_t scale, std::int32_t exactnessBehavior,
                             std::int32_t overflowBehavior, std::int32_t underflowBehavior,
                             std::int32_t divideByZeroBehavior);

    static QVTFDecimalNumberHandler decimalNumberHandlerWithRoundingMode(std::uint64_t roundingMode,
                                                                         std::int16_t scale,
                                                                         std::int32_t exactnessBehavior,
                                                                         std::int32_t overflowBehavior,
                                                                         std::int32_t underflowBehavior,
                                                                         std::int32_t divideByZeroBehavior);

    // 0 plain, 1 down, 2 up, 3 bankers; other values round plain.
    std::uint64_t roundingMode() const { return m_roundingMode; }
    std::int16_t scale() const { return m_decimalScale; }
    std::int32_t exactnessBehavior() const { return m_exactnessBehavior; }
    std::int32_t overflowBehavior() const { return m_overflowBehavior; }
    std::int32_t underflowBehavior() const { return m_underflowBehavior; }
    std::int32_t divideByZeroBehavior() const { return m_divideByZeroBehavior; }

    // The rounding of these rules as decimal arithmetic takes it: a
    // condition raises unless its behaviour gives a value of its own.
    mirvo::DecimalBehavior behavior() const;

    // What a failed operation answers under these rules: true with no
    // value (behaviour 1) or zero (behaviour 2) in `substitute`; false with
    // the "NSDecimalNumber calculation error" in `raised` otherwise.
    bool exceptionDuringOperation(mirvo::DecimalStatus error, const mirvo::Decimal &leftOperand,
                                  const mirvo::Decimal &rightOperand, std::optional<mirvo::Decimal> *substitute,
                                  mirvo::Error *raised) const;

private:
    std::int32_t behaviorFor(mirvo::DecimalStatus error) const;

    std::uint64_t m_roundingMode;
    std::int16_t m_decimalScale;
    std::int32_t m_exactnessBehavior;
    std::int32_t m_overflowBehavior;
    std::int32_t m_underflowBehavior;
    std::int32_t m_divideByZeroBehavior;
};
