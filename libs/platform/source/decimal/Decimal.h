#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace mirvo {

// How a result that does not fit is brought to the wanted precision.
enum class RoundingMode : std::uint8_t {
    Plain,   // ties away from zero
    Down,    // toward negative infinity
    Up,      // toward positive infinity
    Bankers, // ties to even
};

// What went wrong in an operation. The values are the error codes in the
// kDecimalErrorDomain domain.
enum class DecimalStatus : std::uint8_t {
    Ok,
    LossOfPrecision,
    Underflow,
    Overflow,
    DivideByZero,
};

inline constexpr auto kDecimalErrorDomain = "MirvoDecimal";

// "Loss of precision", "Underflow", "Overflow", "Division by zero" (empty for Ok).
QString decimalStatusDescription(DecimalStatus status);

// A rounding behaviour: every result is rounded to 38 significant digits
// and then to `scale` digits after the point (unless the scale is kNoScale),
// both with `mode`. Each failure either raises (the operation reports it and
// answers not-a-number) or is ignored (loss of precision keeps the rounded
// value, underflow gives zero, overflow and division by zero give
// not-a-number).
//
// Underflow is a non-zero result that rounds to zero at exponent -128; a
// result that merely loses digits at the bottom of the range loses
// precision. Underflow is also a loss of precision. Overflow is a magnitude
// beyond (10^38-1)×10^127 after rounding.
struct DecimalBehavior
{
    static constexpr int kNoScale = 32767;

    RoundingMode mode = RoundingMode::Plain;
    int scale = kNoScale;
    bool raiseOnExactness = false;
    bool raiseOnOverflow = true;
    bool raiseOnUnderflow = true;
    bool raiseOnDivideByZero = true;

    // Plain rounding, no scale, raises on everything but loss of precision.
    static constexpr DecimalBehavior defaultBehavior() { return {}; }
    static constexpr DecimalBehavior rounding(int scale, RoundingMode mode)
    {
        DecimalBehavior b;
        b.scale = scale;
        b.mode = mode;
        return b;
    }

    bool raises(DecimalStatus status) const;
};

// An exact decimal number: at most 38 significant digits, a base-10 exponent
// in -128..127, a sign, or not-a-number. Money, share counts, prices and
// rates are Decimals; a double never holds money.
//
// Value type, trivially copyable, 24 bytes. Values are kept normalised (no
// trailing zeros in the mantissa unless the exponent is at its maximum, zero
// is 0e0 and never negative), so equal values have equal parts. Not-a-number orders before every
// number and compares equal to itself, so that sorting and equality stay
// total.
class Decimal
{
public:
    static constexpr int kMaxDigits = 38;
    static constexpr int kMinExponent = -128;
    static constexpr int kMaxExponent = 127;
    using Mantissa = unsigned __int128;

    constexpr Decimal() noexcept = default; // zero
    Decimal(int value) noexcept;            // implicit: Decimal(0), Decimal(1)
    Decimal(std::int64_t value) noexcept;

    // mantissa × 10^exponent, negated when `negative`. A mantissa with more
    // than 38 digits or an exponent below the range is rounded (plain; a
    // value too small becomes zero); a value too large gives not-a-number.
    static Decimal fromParts(Mantissa mantissa, int exponent, bool negative);
    static Decimal notANumber() noexcept;
    static Decimal one() noexcept { return Decimal(1); }

    // The whole text as a number: optional sign, digits with at most one ".",
    // an optional exponent ("e" or "E", optional sign, digits). "." is the
    // decimal separator whatever the locale. Surrounding white space is not
    // accepted. Anything else gives not-a-number. More than 38 significant
    // digits round plain; a value too large gives not-a-number and one too
    // small for exponent -128 rounds (plain) to zero. Texts of any length
    // are read without allocating.
    static Decimal fromString(QStringView text);

    // The whole text read as fromString reads it, but only when the decimal
    // holds the text's value exactly. Nullopt for text that is not a number
    // and for a number the decimal cannot hold: too large, more than 38
    // significant digits, or digits below exponent -128 (a non-zero value
    // too small to hold at all among them). For numbers from outside (files,
    // servers): there such a number is a missing field, never not-a-number
    // and never a rounded value.
    static std::optional<Decimal> fromStringExactly(QStringView text);

    // Reads the number that begins the text (after leading white space) and
    // ignores what follows, as a scanner would; `consumed` tells how many
    // UTF-16 units were used (0 when no number begins the text, in which
    // case the result is not-a-number; a number too large also gives
    // not-a-number, with its length consumed). `exact` (may be null) tells
    // whether the number read is the text's exact value: false when it was
    // rounded or is too large, true when it is exact or no number begins
    // the text.
    static Decimal fromLeadingNumber(QStringView text, qsizetype *consumed = nullptr, bool *exact = nullptr);

    // The decimal written by the double's shortest round-trip text
    // (0.1 gives 0.1, not 0.1000000000000000055…). Not-a-number and
    // infinities give not-a-number.
    static Decimal fromDouble(double value);

    bool isNaN() const noexcept { return m_nan; }
    bool isZero() const noexcept { return !m_nan && (m_low | m_high) == 0; }
    bool isNegative() const noexcept { return !m_nan && m_negative && (m_low | m_high) != 0; }
    // -1, 0 or 1; not-a-number gives 0.
    int sign() const noexcept;

    // The normalised parts (no trailing zeros in the mantissa; zero is 0e0).
    Mantissa mantissa() const noexcept { return (Mantissa(m_high) << 64) | m_low; }
    int exponent() const noexcept { return m_exponent; }

    // "NaN", or an optional "-", digits, and "." with a fraction only when it
    // is non-zero; never an exponent, never trailing zeros: "0", "1234.5".
    QString toString() const;
    // The same text as Latin-1 bytes into `out` (at least kMaxTextLength
    // bytes), without a QString: answers the length.
    static constexpr int kMaxTextLength = 2 + kMaxDigits - kMinExponent + kMaxExponent + 8;
    int toChars(char *out) const;
    // The nearest double, for charts and geometry only.
    double toDouble() const noexcept;
    // The value truncated toward zero when it fits, else nullopt (and for NaN).
    std::optional<std::int64_t> toInt64() const noexcept;

    // Arithmetic under a behaviour. `status` (may be null) receives the
    // condition that the behaviour raises, or Ok; ignored conditions are not
    // reported. When several are raised the most serious one is reported
    // (division by zero, overflow, underflow, loss of precision). An operand
    // that is not-a-number gives not-a-number with Ok.
    Decimal add(const Decimal &other, const DecimalBehavior &behavior = DecimalBehavior::defaultBehavior(),
                DecimalStatus *status = nullptr) const;
    Decimal subtract(const Decimal &other, const DecimalBehavior &behavior = DecimalBehavior::defaultBehavior(),
                     DecimalStatus *status = nullptr) const;
    Decimal multiply(const Decimal &other, const DecimalBehavior &behavior = DecimalBehavior::defaultBehavior(),
                     DecimalStatus *status = nullptr) const;
    // Rounds to 38 significant digits (with the behaviour's mode) before the
    // scale is applied.
    Decimal divide(const Decimal &other, const DecimalBehavior &behavior = DecimalBehavior::defaultBehavior(),
                   DecimalStatus *status = nullptr) const;
    // Integer power by repeated squaring, each step rounded to 38 digits
    // with the behaviour's mode; x^0 is 1 (0^0 too).
    Decimal power(unsigned exponent, const DecimalBehavior &behavior = DecimalBehavior::defaultBehavior(),
                  DecimalStatus *status = nullptr) const;
    Decimal multiplyByPowerOf10(int power, const DecimalBehavior &behavior = DecimalBehavior::defaultBehavior(),
                                DecimalStatus *status = nullptr) const;
    // Rounds to `scale` digits after the point (negative scales round to
    // tens, hundreds, …). The first form raises on overflow only.
    Decimal rounded(int scale, RoundingMode mode, DecimalStatus *status = nullptr) const;
    Decimal rounded(const DecimalBehavior &behavior, DecimalStatus *status = nullptr) const;

    Decimal negated() const noexcept;
    Decimal abs() const noexcept;

    // -1, 0 or 1; not-a-number orders first and equals itself.
    int compare(const Decimal &other) const noexcept;

    friend bool operator==(const Decimal &a, const Decimal &b) noexcept { return a.compare(b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b) noexcept
    {
        return a.compare(b) <=> 0;
    }

    // Default-behaviour shorthands: a raised condition gives not-a-number.
    friend Decimal operator+(const Decimal &a, const Decimal &b) { return a.add(b); }
    friend Decimal operator-(const Decimal &a, const Decimal &b) { return a.subtract(b); }
    friend Decimal operator*(const Decimal &a, const Decimal &b) { return a.multiply(b); }
    friend Decimal operator/(const Decimal &a, const Decimal &b) { return a.divide(b); }
    Decimal operator-() const noexcept { return negated(); }
    Decimal &operator+=(const Decimal &b) { return *this = add(b); }
    Decimal &operator-=(const Decimal &b) { return *this = subtract(b); }

    // Equal values have equal (normalised) parts, so hashing the parts agrees with ==.
    friend std::size_t qHash(const Decimal &d, std::size_t seed = 0) noexcept
    {
        return qHashMulti(seed, d.m_low, d.m_high, d.m_exponent, d.m_negative, d.m_nan);
    }

private:
    friend struct DecimalKernel;
    struct Raw
    {
    };
    // Parts already normalised and in range.
    constexpr Decimal(Raw, Mantissa mantissa, int exponent, bool negative, bool nan) noexcept
        : m_low(std::uint64_t(mantissa)),
          m_high(std::uint64_t(mantissa >> 64)),
          m_exponent(std::int16_t(exponent)),
          m_negative(negative),
          m_nan(nan)
    {
    }

    // Two 64-bit halves rather than one 128-bit member keep the value at
    // 24 bytes (a 128-bit member would align it to 32).
    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
    std::int16_t m_exponent = 0;
    bool m_negative = false;
    bool m_nan = false;
};

} // namespace mirvo

Q_DECLARE_METATYPE(mirvo::Decimal)
