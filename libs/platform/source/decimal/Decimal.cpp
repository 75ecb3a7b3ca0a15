/*
 * Implements decimal arithmetic on a sign, a mantissa below 10^38 and a bounded power of ten, plus
 * conversion from and to text, doubles and 64-bit integers. An operation builds its result in 128
 * or 256 bits, with a sticky flag standing for a non-zero rest it could not hold. roundMagnitude()
 * cuts that to 38 digits, completeRounding() applies the mode and normalises, and settle() applies
 * the caller's scale and turns the gathered conditions into a status and a value or NaN. Trailing
 * zeros are stripped on the way, so equal values end up with the same parts.
 */
#include "decimal/Decimal.h"

#include "decimal/UInt256.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace mirvo {

using detail::u128;
using detail::u64;
using detail::UInt256;

namespace {

constexpr int kDigits = Decimal::kMaxDigits;
constexpr int kMinExp = Decimal::kMinExponent;
constexpr int kMaxExp = Decimal::kMaxExponent;
// Exponents are clamped to ±kExponentClamp before any arithmetic on them:
// nothing representable lies that far out, and ints cannot overflow.
constexpr int kExponentClamp = 100000;

// 10^0 to 10^19, the largest power that 64 bits hold. The multiplication after the last entry
// wraps, but that product is not stored.
constexpr std::array<u64, 20> kPow10u64 = [] {
    std::array<u64, 20> table{};
    u64 value = 1;
    for (u64 &entry : table) {
        entry = value;
        value *= 10;
    }
    return table;
}();

// 10^0 to 10^38, the largest power below 2^128 (about 3.4 × 10^38). Code that indexes this table
// has to keep the power within 0 to 38.
constexpr std::array<u128, 39> kPow10 = [] {
    std::array<u128, 39> table{};
    u128 value = 1;
    for (u128 &entry : table) {
        entry = value;
        value *= 10;
    }
    return table;
}();

// 10^0 to 10^77, the largest power below 2^256 (about 1.16 × 10^77), which covers the estimates
// digitCount() makes for 256-bit values.
constexpr std::array<UInt256, 78> kPow10Wide = [] {
    std::array<UInt256, 78> table{};
    UInt256 value(1);
    for (UInt256 &entry : table) {
        entry = value;
        value.multiplyBy(10);
    }
    return table;
}();

// The powers of ten as prepared divisors, so dividing by them multiplies.
constexpr std::array<detail::Divisor64, 20> kPow10Divisor = [] {
    std::array<detail::Divisor64, 20> table{};
    for (std::size_t k = 0; k < table.size(); ++k)
        table[k] = detail::Divisor64(kPow10u64[k]);
    return table;
}();

// The same powers as 128-bit divisors, for the single wide division that cuts up to 38 digits off
// a 256-bit magnitude.
constexpr std::array<detail::Divisor128, 39> kPow10Divisor128 = [] {
    std::array<detail::Divisor128, 39> table{};
    for (std::size_t k = 0; k < table.size(); ++k)
        table[k] = detail::Divisor128(kPow10[k]);
    return table;
}();

constexpr u128 kMantissaLimit = kPow10[kDigits]; // mantissas stay below

// Separate bits, because one result can meet several: a value rounded to zero at the bottom of the
// range is both inexact and underflowed. settle() chooses which one to report.
enum Condition : unsigned {
    kInexact = 1,
    kUnderflow = 2,
    kOverflow = 4,
    kDivideByZero = 8,
};

// Takes 64 bits so that callers can add or negate exponents before clamping without overflowing an
// int.
constexpr int clampExponent(long long exponent)
{
    return int(std::clamp<long long>(exponent, -kExponentClamp, kExponentClamp));
}

inline int bitWidth(u128 value)
{
    const u64 high = u64(value >> 64);
    return high ? 64 + int(std::bit_width(high)) : int(std::bit_width(u64(value)));
}

// Number of decimal digits of a non-zero value.
inline int digitCount(u128 value)
{
    // 1233 / 4096 approximates log10(2), so the estimate is the digit count or one less, and the
    // table settles which. Both 999 and 1000 have 10 bits, giving 12330 >> 12 = 3; 999 is below
    // 10^3 and has 3 digits, 1000 is not and has 4. At 128 bits the estimate is 38, the last table
    // index.
    const int estimate = (bitWidth(value) * 1233) >> 12;
    return estimate + (value >= kPow10[estimate] ? 1 : 0);
}

inline int digitCount(const UInt256 &value)
{
    // The same estimate for wide values; 256 bits give 77, the last index of the wide table.
    const int estimate = (value.bitWidth() * 1233) >> 12;
    return estimate + (value.compare(kPow10Wide[estimate]) >= 0 ? 1 : 0);
}

// Tests for factors 2 and 5 separately, which needs 64-bit divisions only. For 2^64 + 4 =
// 18446744073709551620 the low half 4 is even and the residues 1 + 4 add up to 5, so it is
// divisible.
inline bool divisibleBy10(u128 value)
{
    const u64 high = u64(value >> 64);
    const u64 low = u64(value);
    // 2^64 ≡ 1 (mod 5), so the halves' residues add up.
    return (low & 1) == 0 && (high % 5 + low % 5) % 5 == 0;
}

// Removes trailing zeros from the mantissa while the exponent may grow.
inline void stripZeros(u128 &mantissa, int &exponent)
{
    // Zero gets the exponent 0, so that it has a single form; it would also pass the divisibility
    // tests below without end but for the exponent limit.
    if (mantissa == 0) {
        exponent = 0;
        return;
    }
    // The exponent may already lie above the maximum here; completeRounding() deals with that
    // after this call.
    if (exponent >= kMaxExp)
        return;
    if ((mantissa >> 64) != 0) {
        if (!divisibleBy10(mantissa))
            return;
        // A number has no more trailing decimal zeros than binary ones:
        // remove them in halving steps rather than one at a time.
        const u64 low = u64(mantissa);
        // Two bounds at once: the room left below the largest exponent, and the count of binary
        // zeros, which continues into the high half when the low one is zero.
        int limit = std::min(kMaxExp - exponent,
                             low ? int(std::countr_zero(low)) : 64 + int(std::countr_zero(u64(mantissa >> 64))));
        // Trying 16 twice and then the halves reaches every possible count, as a value below 2^128
        // has at most 38 trailing zeros. 24 zeros go as 16 + 8, and 37 as 16 + 16 + 4 + 1.
        for (const int step : {16, 16, 8, 4, 2, 1}) {
            if (step > limit)
                continue;
            u64 remainder;
            const u128 quotient = detail::divide128(mantissa, kPow10Divisor[step], &remainder);
            // A remainder means fewer than `step` zeros are left, so the mantissa stays as it was
            // and a smaller step is tried.
            if (remainder != 0)
                continue;
            mantissa = quotient;
            exponent += step;
            limit -= step;
        }
        return;
    }
    u64 value = u64(mantissa);
    if (value % 10 != 0)
        return;
    // Eight zeros at a time first, then single ones; both loops stop at the largest exponent even
    // when zeros remain.
    while (exponent + 8 <= kMaxExp && value % 100000000 == 0) {
        value /= 100000000;
        exponent += 8;
    }
    while (exponent < kMaxExp && value % 10 == 0) {
        value /= 10;
        ++exponent;
    }
    mantissa = value;
}

// A magnitude rounded to 38 digits (or a scale) and normalised, with the
// conditions met on the way. After an overflow the parts mean nothing.
struct Rounded
{
    u128 mantissa = 0;
    int exponent = 0;
    unsigned conditions = 0;
};

// Where the dropped part of a magnitude lies within one unit of what is
// kept: the digits decide ties, the sticky flag breaks them.
enum class Tail { Zero, BelowHalf, Half, AboveHalf };

// `half` is half a unit of the kept part. With two digits dropped it is 50: a remainder of 50 is a
// tie, but 50 with a non-zero rest behind it is above half, and 0 with such a rest is below half
// rather than zero.
inline Tail classify(u128 remainder, u128 half, bool sticky)
{
    if (remainder == 0)
        return sticky ? Tail::BelowHalf : Tail::Zero;
    if (remainder < half)
        return Tail::BelowHalf;
    if (remainder == half)
        return sticky ? Tail::AboveHalf : Tail::Half;
    return Tail::AboveHalf;
}

inline bool roundsAway(RoundingMode mode, bool negative, Tail tail, bool odd)
{
    switch (mode) {
    case RoundingMode::Plain:
        // Depends on the order of the Tail enumerators, with Half and AboveHalf last.
        return tail >= Tail::Half;
    case RoundingMode::Bankers:
        return tail == Tail::AboveHalf || (tail == Tail::Half && odd);
    case RoundingMode::Down:
        return negative && tail != Tail::Zero;
    case RoundingMode::Up:
        return !negative && tail != Tail::Zero;
    }
    return false;
}

// The common tail of rounding: `kept` is the magnitude with the dropped
// digits gone and `tail` says what they were.
Rounded completeRounding(u128 kept, int exponent, Tail tail, bool negative, RoundingMode mode, int minExponent)
{
    Rounded r;
    if (tail != Tail::Zero) {
        r.conditions |= kInexact;
        if (roundsAway(mode, negative, tail, (kept & 1) != 0)) {
            ++kept;
            // Thirty-eight nines plus one is 10^38, a digit too many. The same value is 10^37 with
            // the exponent one higher.
            if (kept == kMantissaLimit) {
                kept = kPow10[kDigits - 1];
                ++exponent;
            }
        }
        // Everything was rounded away. That is an underflow only when the exponent range forced
        // it; when a coarser scale did, as for 0.004 at two places, the zero is merely inexact.
        if (kept == 0) {
            if (minExponent <= kMinExp)
                r.conditions |= kUnderflow;
            return r;
        }
    }
    stripZeros(kept, exponent);
    // A short mantissa can still fit by taking zeros back: 5 at three above the largest exponent
    // becomes 5000 at the largest.
    if (exponent > kMaxExp) {
        // Too few digits to hold the value at the largest exponent?
        const int shift = exponent - kMaxExp;
        // The first test also keeps the table index from going negative. A shift of 38 or more
        // can't fit, since a non-zero mantissa would need over 38 digits.
        if (shift >= kDigits || kept >= kPow10[kDigits - shift]) {
            r.conditions |= kOverflow;
            return r;
        }
        kept *= kPow10[shift];
        exponent = kMaxExp;
    }
    r.mantissa = kept;
    r.exponent = kept == 0 ? 0 : exponent;
    return r;
}

// value / 10^power for 1 <= power <= 38, with the remainder.
inline u128 divideByPow10(u128 value, int power, u128 *remainder)
{
    // Powers up to 19 fit a 64-bit divisor. Larger ones divide by 10^19 and then by the rest, so
    // 10^21 is 10^19 followed by 10^2, and the remainder is put together again as high × 10^19 +
    // low.
    if (power < 20) {
        u64 rest;
        const u128 quotient = detail::divide128(value, kPow10Divisor[power], &rest);
        *remainder = rest;
        return quotient;
    }
    u64 low;
    const u128 partial = detail::divide128(value, kPow10Divisor[19], &low);
    u64 high;
    const u128 quotient = detail::divide128(partial, kPow10Divisor[power - 19], &high);
    *remainder = u128(high) * kPow10u64[19] + low;
    return quotient;
}

// magnitude × 10^exponent, plus a non-zero fraction of its last unit when
// `sticky`, rounded with `mode` to at most 38 digits and an exponent of at
// least `minExponent`. A caller that sets `sticky` gives a magnitude with
// more than 38 digits, so that the dropped digits are known.
Rounded roundMagnitude(u128 magnitude, int exponent, bool negative, bool sticky, RoundingMode mode, int minExponent)
{
    if (magnitude == 0)
        return {};
    // The larger of two needs: digits beyond 38, and places below minExponent. 12345 × 10^-4 with
    // a minExponent of -2 drops 2 digits, leaving 123 and a remainder of 45 against a half of 50,
    // so 1.2345 becomes 1.23.
    const int drop = std::max(digitCount(magnitude) - kDigits, minExponent - exponent);
    if (drop <= 0) {
        Q_ASSERT(!sticky);
        return completeRounding(magnitude, exponent, Tail::Zero, negative, mode, minExponent);
    }
    if (drop > kDigits) // all of it dropped, and below half a unit (2^128 < 5×10^38)
        return completeRounding(0, exponent + drop, Tail::BelowHalf, negative, mode, minExponent);
    u128 remainder;
    const u128 kept = divideByPow10(magnitude, drop, &remainder);
    // Half a unit is 5 followed by drop - 1 zeros, at most 5 × 10^37 and so within 128 bits.
    const Tail tail = classify(remainder, 5 * kPow10[drop - 1], sticky);
    return completeRounding(kept, exponent + drop, tail, negative, mode, minExponent);
}

Rounded roundMagnitude(const UInt256 &magnitude, int exponent, bool negative, bool sticky, RoundingMode mode,
                       int minExponent)
{
    // The code below counts on more than 38 digits, which holds for what fails this test: 2^128
    // already has 39.
    if (magnitude.fits128())
        return roundMagnitude(magnitude.low128(), exponent, negative, sticky, mode, minExponent);
    const int digits = digitCount(magnitude);
    const int drop = std::max(digits - kDigits, minExponent - exponent); // >= 1: digits > 38
    // With more places dropped than there are digits, the magnitude is under a tenth of the last
    // kept unit, hence below half.
    if (drop > digits)
        return completeRounding(0, exponent + drop, Tail::BelowHalf, negative, mode, minExponent);

    // Digits beyond the 38 below the kept ones only matter as sticky.
    UInt256 rest = magnitude;
    // A 78-digit magnitude cut to 38 digits drops 40: this loop removes 2, and the division after
    // it the other 38. Up to 76 digits nothing is removed here.
    for (int left = drop - kDigits; left > 0;) {
        const int step = std::min(left, 19);
        // The division has to come first in the condition. With `sticky` first, it would be
        // skipped once the flag was set, and `rest` would keep digits that `left` counts as gone.
        sticky = rest.divideBy(kPow10Divisor[step]) != 0 || sticky;
        left -= step;
    }
    const int cut = std::min(drop, kDigits);
    u128 remainder;
    const UInt256 kept = detail::divide(rest, kPow10Divisor128[cut], &remainder);
    const Tail tail = classify(remainder, 5 * kPow10[cut - 1], sticky);
    // What is kept has at most 38 digits, so the low 128 bits hold it whole.
    return completeRounding(kept.low128(), exponent + drop, tail, negative, mode, minExponent);
}

// Rounding an exact result to 38 digits within the exponent range.
inline Rounded roundResult(const UInt256 &magnitude, int exponent, bool negative, bool sticky, RoundingMode mode)
{
    return roundMagnitude(magnitude, exponent, negative, sticky, mode, kMinExp);
}

// Multiplies two magnitudes and rounds to 38 digits; `negative` is the sign of the product and
// matters just for the modes that depend on it. Neither the caller's scale nor its raise flags are
// looked at here, as that is left to settle().
Rounded multiplyMagnitudes(u128 a, int aExponent, u128 b, int bExponent, bool negative, RoundingMode mode)
{
    if (a == 0 || b == 0)
        return {};
    int exponent = aExponent + bExponent;
    // Two 64-bit mantissas have an exact 128-bit product, which saves the 256-bit path.
    if ((a >> 64) == 0 && (b >> 64) == 0) {
        u128 product = u128(u64(a)) * u64(b);
        // With few enough digits and an exponent in range there is nothing to round, so stripping
        // zeros completes the result.
        if (product < kMantissaLimit && exponent >= kMinExp && exponent <= kMaxExp) {
            stripZeros(product, exponent);
            return {product, exponent, 0};
        }
        return roundMagnitude(product, exponent, negative, false, mode, kMinExp);
    }
    return roundResult(UInt256::multiply(a, b), exponent, negative, false, mode);
}

// Multiplies in steps of at most 10^19, the largest table power that fits 64 bits; 40 goes as 19 +
// 19 + 2. The caller has to make sure that the product fits 256 bits.
inline void multiplyByPow10(UInt256 &value, int power)
{
    while (power > 0) {
        const int step = std::min(power, 19);
        value.multiplyBy(kPow10u64[step]);
        power -= step;
    }
}

template<typename Char>
inline bool isAsciiDigit(Char c)
{
    return c >= Char('0') && c <= Char('9');
}

inline bool isSpace(char16_t c)
{
    return QChar(c).isSpace();
}

// The byte counterpart: a space, or one of the characters from tab to carriage return.
inline bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Writes the digits of a non-zero mantissa (below 10^38); answers the count.
int writeDigits(u128 mantissa, char *out)
{
    // No terminating zero is written. The buffer needs room for 40 characters, the bound handed to
    // to_chars.
    char *end = out;
    const u64 high = u64(mantissa >> 64);
    if (high == 0) {
        end = std::to_chars(out, out + 40, u64(mantissa)).ptr;
    } else {
        u64 low;
        const u64 top = u64(detail::divide128(mantissa, kPow10Divisor[19], &low)); // < 10^19
        end = std::to_chars(out, out + 20, top).ptr;
        // The lower 19 digits, with their leading zeros.
        char *const lowStart = end;
        end += 19;
        // Runs by position rather than until `low` is zero, which is what keeps the inner zeros: a
        // low part of 42 is written as 17 zeros and then 42.
        for (char *p = end; p != lowStart; low /= 10)
            *--p = char('0' + low % 10);
    }
    return int(end - out);
}

} // namespace

QString decimalStatusDescription(DecimalStatus status)
{
    switch (status) {
    case DecimalStatus::Ok:
        return {};
    case DecimalStatus::LossOfPrecision:
        return QStringLiteral("Loss of precision");
    case DecimalStatus::Underflow:
        return QStringLiteral("Underflow");
    case DecimalStatus::Overflow:
        return QStringLiteral("Overflow");
    case DecimalStatus::DivideByZero:
        return QStringLiteral("Division by zero");
    }
    return {};
}

// Whether this behaviour treats the status as a failure; Ok is not one under any settings.
bool DecimalBehavior::raises(DecimalStatus status) const
{
    switch (status) {
    case DecimalStatus::Ok:
        return false;
    case DecimalStatus::LossOfPrecision:
        return raiseOnExactness;
    case DecimalStatus::Underflow:
        return raiseOnUnderflow;
    case DecimalStatus::Overflow:
        return raiseOnOverflow;
    case DecimalStatus::DivideByZero:
        return raiseOnDivideByZero;
    }
    return false;
}

// The arithmetic, with access to Decimal's parts.
struct DecimalKernel
{
    // The one place where parts become a Decimal after arithmetic. Zero loses its exponent and its
    // sign here, so callers may pass the sign they computed without checking for zero.
    static Decimal make(u128 mantissa, int exponent, bool negative)
    {
        return Decimal(Decimal::Raw{}, mantissa, mantissa == 0 ? 0 : exponent, mantissa != 0 && negative, false);
    }

    static Decimal nan() { return Decimal(Decimal::Raw{}, 0, 0, false, true); }

    // A NaN operand passes through as NaN with the status Ok: no new failure is reported for it.
    static Decimal nanResult(DecimalStatus *status)
    {
        if (status)
            *status = DecimalStatus::Ok;
        return nan();
    }

    // Whether a value at `exponent` has digits beyond the behaviour's scale
    // (in 64 bits: a scale may be any int).
    static bool exceedsScale(int exponent, const DecimalBehavior &behavior)
    {
        // At scale 2 an exponent of -4 has digits too many, while -2 just fits.
        return behavior.scale != DecimalBehavior::kNoScale && exponent < -(long long)behavior.scale;
    }

    // Rounds a result already at 38 digits to the behaviour's scale, then
    // decides what its conditions make of it.
    static Decimal settle(Rounded r, bool negative, const DecimalBehavior &behavior, DecimalStatus *status)
    {
        // After an overflow or a division by zero the parts mean nothing, and zero fits every
        // scale, so neither is rounded.
        if (r.mantissa != 0 && (r.conditions & (kOverflow | kDivideByZero)) == 0
            && exceedsScale(r.exponent, behavior)) {
            const unsigned before = r.conditions;
            // The scale becomes the lowest exponent allowed: scale 2 gives -2, and a negative
            // scale of -3 gives 3, rounding 1234 to 1000.
            const int minExponent = std::max(kMinExp, clampExponent(-(long long)behavior.scale));
            r = roundMagnitude(r.mantissa, r.exponent, negative, false, behavior.mode, minExponent);
            // The second rounding may be exact where the first one was not, so the earlier
            // conditions have to be carried over.
            r.conditions |= before;
        }

        const unsigned c = r.conditions;
        DecimalStatus reported = DecimalStatus::Ok;
        // The more serious condition wins. An underflow is marked inexact too, so testing for
        // inexactness first would hide it; with its own flag off, an underflow can still be
        // reported as a loss of precision.
        if ((c & kDivideByZero) && behavior.raiseOnDivideByZero)
            reported = DecimalStatus::DivideByZero;
        else if ((c & kOverflow) && behavior.raiseOnOverflow)
            reported = DecimalStatus::Overflow;
        else if ((c & kUnderflow) && behavior.raiseOnUnderflow)
            reported = DecimalStatus::Underflow;
        else if ((c & kInexact) && behavior.raiseOnExactness)
            reported = DecimalStatus::LossOfPrecision;
        if (status)
            *status = reported;
        // Overflow and division by zero give NaN even when the behaviour does not raise them, and
        // the status then says Ok. An inexact result that is not raised keeps its rounded value.
        if (reported != DecimalStatus::Ok || (c & (kOverflow | kDivideByZero)))
            return nan();
        return make(r.mantissa, r.exponent, negative); // an underflow left zero
    }

    // An exact result below 10^38 with its exponent in range.
    static Decimal settleExact(u128 mantissa, int exponent, bool negative, const DecimalBehavior &behavior,
                               DecimalStatus *status)
    {
        // Stripping comes before the scale test so that zeros don't count as digits: 1500 × 10^-3
        // becomes 15 × 10^-1, which fits scale 1 without rounding.
        stripZeros(mantissa, exponent);
        if (mantissa == 0 || !exceedsScale(exponent, behavior)) {
            if (status)
                *status = DecimalStatus::Ok;
            return make(mantissa, exponent, negative);
        }
        return settle({mantissa, exponent, 0}, negative, behavior, status);
    }

    // Adds x and y, taking y's sign from `yNegative` and not from y, so that subtract() can share
    // the code. Small cases stay in 128 bits, and others use 256 bits, with a sticky flag when the
    // exponents lie far apart.
    static Decimal add(const Decimal &x, const Decimal &y, bool yNegative, const DecimalBehavior &behavior,
                       DecimalStatus *status)
    {
        if (x.m_nan || y.m_nan)
            return nanResult(status);
        u128 a = x.mantissa();
        u128 b = y.mantissa();
        bool aNegative = x.m_negative;
        bool bNegative = yNegative;
        int aExponent = x.m_exponent;
        int bExponent = y.m_exponent;
        // Zeros leave early: their exponent says nothing about alignment, and digitCount() further
        // down needs a non-zero value.
        if (b == 0)
            return settleExact(a, aExponent, aNegative, behavior, status);
        if (a == 0)
            return settleExact(b, bExponent, bNegative, behavior, status);
        // Signs have to move together with the parts; from here on a is the operand with the
        // larger exponent, not necessarily x.
        if (aExponent < bExponent) {
            std::swap(a, b);
            std::swap(aExponent, bExponent);
            std::swap(aNegative, bNegative);
        }
        const int shift = aExponent - bExponent; // a has the larger exponent

        // Fast path: a aligned to b's exponent still has at most 38 digits.
        if (shift <= kDigits && a < kPow10[kDigits - shift]) {
            // For 1.5 + 0.25, 15 × 10^-1 is aligned to 150 × 10^-2, and adding 25 gives 175 ×
            // 10^-2.
            const u128 aligned = a * kPow10[shift];
            if (aNegative != bNegative) {
                // Unsigned values can't go below zero, so the smaller is taken from the larger and
                // the larger one's sign is used. For equal values make() drops the sign of the
                // zero.
                if (aligned >= b)
                    return settleExact(aligned - b, bExponent, aNegative, behavior, status);
                return settleExact(b - aligned, bExponent, bNegative, behavior, status);
            }
            // Both terms are below 10^38, so the sum stays under 2 × 10^38 and can't wrap in 128
            // bits, though it may have a 39th digit to round off.
            const u128 sum = aligned + b;
            if (sum < kMantissaLimit)
                return settleExact(sum, bExponent, aNegative, behavior, status);
            return settle(roundMagnitude(sum, bExponent, aNegative, false, behavior.mode, kMinExp), aNegative,
                          behavior, status);
        }

        UInt256 magnitude;
        int exponent;
        // Past the fast path a outweighs b, so the result takes a's sign.
        bool negative = aNegative;
        bool sticky = false;
        if (shift <= kDigits) {
            // Exact: the aligned value stays below 10^76.
            magnitude = UInt256::multiply(a, kPow10[shift]);
            exponent = bExponent;
            if (aNegative == bNegative)
                magnitude.add(UInt256(b));
            else
                magnitude.subtract(UInt256(b)); // off the fast path a is aligned to 10^38 or more, above b
        } else {
            // b lies far below a: give a 40 digits, and let b's digits under
            // a's last one count only as a sticky fraction.
            const int widen = 40 - digitCount(a);
            // Even after taking b away, at least 39 digits remain, which roundMagnitude() needs
            // when `sticky` is set.
            magnitude = UInt256(a);
            multiplyByPow10(magnitude, widen);
            exponent = aExponent - widen;
            const int cut = shift - widen; // >= 0
            u128 part = b;
            // All of b lies under a's last widened digit. It is known to be non-zero, so the flag
            // alone stands for it, and the table is not indexed past 38.
            if (cut > kDigits) {
                part = 0;
                sticky = true;
            } else if (cut > 0) {
                sticky = b % kPow10[cut] != 0;
                part = b / kPow10[cut];
            }
            if (aNegative == bNegative) {
                magnitude.add(UInt256(part));
            } else {
                magnitude.subtract(UInt256(part));
                // In small numbers, 10 - 3.4 is 10 - 3 - 1 = 6 with 0.6 left over, so the
                // magnitude goes down by one and the flag stays set.
                if (sticky)
                    magnitude.subtract(UInt256(u128(1))); // a - (part + f) = (a - part - 1) + (1 - f)
            }
        }
        return settle(roundResult(magnitude, exponent, negative, sticky, behavior.mode), negative, behavior, status);
    }

    static Decimal multiply(const Decimal &x, const Decimal &y, const DecimalBehavior &behavior,
                            DecimalStatus *status)
    {
        if (x.m_nan || y.m_nan)
            return nanResult(status);
        // The sign is settled before the multiplication because Up and Down round by it.
        const bool negative = x.m_negative != y.m_negative;
        return settle(multiplyMagnitudes(x.mantissa(), x.m_exponent, y.mantissa(), y.m_exponent, negative,
                                         behavior.mode),
                      negative, behavior, status);
    }

    static Decimal divide(const Decimal &x, const Decimal &y, const DecimalBehavior &behavior, DecimalStatus *status)
    {
        if (x.m_nan || y.m_nan)
            return nanResult(status);
        const u128 b = y.mantissa();
        // Covers 0 / 0 as well. The result is NaN whether or not the behaviour raises, so the sign
        // passed on does not matter.
        if (b == 0) {
            Rounded r;
            r.conditions = kDivideByZero;
            return settle(r, false, behavior, status);
        }
        const u128 a = x.mantissa();
        const bool negative = x.m_negative != y.m_negative;
        // Has to leave before digitCount(a), which needs a non-zero value.
        if (a == 0)
            return settleExact(0, 0, false, behavior, status);

        // Scale the dividend so the quotient has at least 39 digits: 38 to
        // keep and one to round by, the remainder deciding ties.
        const int widen = kDigits + 1 + digitCount(b) - digitCount(a);
        UInt256 dividend(a);
        multiplyByPow10(dividend, widen);
        u128 remainder;
        const UInt256 quotient = detail::divide(dividend, b, &remainder);
        // Widening multiplied the dividend by 10^widen, and the exponent takes that back.
        const int exponent = int(x.m_exponent) - int(y.m_exponent) - widen;
        return settle(roundResult(quotient, exponent, negative, remainder != 0, behavior.mode), negative, behavior,
                      status);
    }

    // Raises to a power by repeated squaring: each set bit of n multiplies the current square into
    // the result, so n = 13 (binary 1101) uses x, x^4 and x^8. The start value of 1 is also the
    // answer for n = 0, even for a zero base.
    static Decimal power(const Decimal &x, unsigned n, const DecimalBehavior &behavior, DecimalStatus *status)
    {
        if (x.m_nan)
            return nanResult(status);
        Rounded result{1, 0, 0};
        bool resultNegative = false;
        u128 base = x.mantissa();
        int baseExponent = x.m_exponent;
        bool baseNegative = x.m_negative;
        unsigned conditions = 0;
        while (n != 0) {
            if (n & 1) {
                // The base is negative at most for the lowest bit, as a square is positive, so an
                // odd n is what makes the result negative.
                resultNegative = resultNegative != baseNegative;
                result = multiplyMagnitudes(result.mantissa, result.exponent, base, baseExponent, resultNegative,
                                            behavior.mode);
                conditions |= result.conditions;
                // After an overflow the parts mean nothing, so the loop can't go on with them;
                // settle() turns the condition into NaN.
                if (conditions & kOverflow)
                    break;
            }
            n >>= 1;
            // Squares just while bits remain, so that a last, unused square can't add conditions
            // of its own.
            if (n != 0) {
                const Rounded square = multiplyMagnitudes(base, baseExponent, base, baseExponent, false, behavior.mode);
                conditions |= square.conditions;
                if (conditions & kOverflow)
                    break;
                base = square.mantissa;
                baseExponent = square.exponent;
                baseNegative = false;
            }
        }
        // The last product knows its own conditions alone; this puts in those of the whole run,
        // including a square that overflowed.
        result.conditions = conditions;
        return settle(result, resultNegative, behavior, status);
    }

    static Decimal shifted(const Decimal &x, int power, const DecimalBehavior &behavior, DecimalStatus *status)
    {
        if (x.m_nan)
            return nanResult(status);
        // The power is clamped before the addition and the sum once more after it. Anything
        // clamped lies far outside the range, so it still ends as an overflow or an underflow,
        // while a zero mantissa stays zero.
        const int exponent = clampExponent((long long)x.m_exponent + clampExponent(power));
        return settle(roundMagnitude(x.mantissa(), exponent, x.m_negative, false, behavior.mode, kMinExp),
                      x.m_negative, behavior, status);
    }

    static Decimal rounded(const Decimal &x, const DecimalBehavior &behavior, DecimalStatus *status)
    {
        if (x.m_nan)
            return nanResult(status);
        // The value already has at most 38 digits, so settle() has just the scale to apply.
        return settle({x.mantissa(), x.m_exponent, 0}, x.m_negative, behavior, status);
    }

    // Reads a number from s[0..length). `whole`: the number must fill the
    // text; otherwise leading white space is skipped and the rest ignored.
    // `exact` (may be null): whether the number read is the text's value,
    // neither rounded nor too large (true when the text holds no number).
    template<typename Char>
    static Decimal parse(const Char *s, qsizetype length, bool whole, qsizetype *consumed, bool *exact = nullptr)
    {
        if (exact)
            *exact = true;
        // Reports that nothing was read. `exact` stays true, so callers tell a failure by the NaN.
        const auto fail = [consumed] {
            if (consumed)
                *consumed = 0;
            return nan();
        };
        qsizetype i = 0;
        if (!whole) {
            while (i < length && isSpace(s[i]))
                ++i;
        }
        bool negative = false;
        if (i < length && (s[i] == Char('+') || s[i] == Char('-'))) {
            negative = s[i] == Char('-');
            ++i;
        }

        // The first 38 significant digits are kept, the next one decides the
        // rounding and the rest only tell whether anything is non-zero.
        u128 mantissa = 0;
        int kept = 0;
        bool anyDigit = false;
        bool dropped = false;
        unsigned roundDigit = 0;
        bool sticky = false;
        long long exponent = 0;
        // Folds one digit into the number. Leading zeros use up none of the 38 digits but still
        // count as places after the point: for 0.05 the exponent goes to -1 and then -2, with a
        // mantissa of 5.
        const auto takeDigit = [&](unsigned digit, bool fraction) {
            anyDigit = true;
            if (kept == 0 && digit == 0) {
                if (fraction)
                    --exponent;
            } else if (kept < kDigits) {
                mantissa = mantissa * 10 + digit;
                ++kept;
                if (fraction)
                    --exponent;
            } else {
                // Past the 38th digit, one left of the point still makes the number ten times
                // larger, so the exponent grows; one right of the point changes nothing but the
                // rounding.
                if (!dropped) {
                    roundDigit = digit;
                    dropped = true;
                } else if (digit != 0) {
                    sticky = true;
                }
                if (!fraction)
                    ++exponent;
            }
        };
        while (i < length && isAsciiDigit(s[i]))
            takeDigit(unsigned(s[i++] - Char('0')), false);
        // Digits may be missing on either side of the point, so "5." and ".5" are numbers; a lone
        // point is not, which the check for a digit catches.
        if (i < length && s[i] == Char('.')) {
            ++i;
            while (i < length && isAsciiDigit(s[i]))
                takeDigit(unsigned(s[i++] - Char('0')), true);
        }
        if (!anyDigit)
            return fail();

        // The exponent counts only when a digit follows it. In "12em" the number ends before the
        // e: reading a leading number consumes 2 characters, and reading the whole text fails.
        qsizetype end = i;
        if (i < length && (s[i] == Char('e') || s[i] == Char('E'))) {
            qsizetype j = i + 1;
            bool exponentNegative = false;
            if (j < length && (s[j] == Char('+') || s[j] == Char('-'))) {
                exponentNegative = s[j] == Char('-');
                ++j;
            }
            if (j < length && isAsciiDigit(s[j])) {
                long long value = 0;
                for (; j < length && isAsciiDigit(s[j]); ++j) {
                    // Stops growing at ten digits, so a long exponent can't overflow, while the
                    // loop still walks over the remaining digits. Clamping takes care of the size
                    // later.
                    if (value < 1000000000LL)
                        value = value * 10 + (s[j] - Char('0'));
                }
                exponent += exponentNegative ? -value : value;
                end = j;
            }
        }
        if (whole && end != length)
            return fail();
        if (consumed)
            *consumed = end;

        Rounded r;
        if (dropped) {
            // Appends the 39th digit, which decides the rounding, and lowers the exponent by one
            // to match. The 39 digits can exceed 128 bits, hence the wide type, and they satisfy
            // what roundMagnitude() asks for with `sticky`.
            UInt256 magnitude = UInt256::multiply(mantissa, 10);
            magnitude.add(UInt256(u128(roundDigit)));
            r = roundResult(magnitude, clampExponent(exponent - 1), negative, sticky, RoundingMode::Plain);
        } else {
            r = roundMagnitude(mantissa, clampExponent(exponent), negative, false, RoundingMode::Plain, kMinExp);
        }
        // Dropped digits that are all zero set no condition, so a text longer than 38 digits can
        // still be read exactly.
        if (exact)
            *exact = r.conditions == 0;
        if (r.conditions & kOverflow)
            return nan();
        return make(r.mantissa, r.exponent, negative);
    }
};

Decimal::Decimal(int value) noexcept : Decimal(std::int64_t(value)) {}

Decimal::Decimal(std::int64_t value) noexcept
{
    // Negating in unsigned arithmetic also works for the smallest value, -2^63, whose positive
    // counterpart does not fit a signed 64-bit integer.
    u128 magnitude = value < 0 ? u128(0 - u64(value)) : u128(u64(value));
    int exponent = 0;
    stripZeros(magnitude, exponent);
    *this = Decimal(Raw{}, magnitude, exponent, value < 0, false);
}

// Accepts a mantissa of any 128-bit size: digits beyond 38 are rounded, ties away from zero. A
// value too large gives NaN, one too small gives zero.
Decimal Decimal::fromParts(Mantissa mantissa, int exponent, bool negative)
{
    const Rounded r =
        roundMagnitude(mantissa, clampExponent(exponent), negative, false, RoundingMode::Plain, kMinExp);
    if (r.conditions & kOverflow)
        return notANumber();
    return DecimalKernel::make(r.mantissa, r.exponent, negative);
}

Decimal Decimal::notANumber() noexcept
{
    return Decimal(Raw{}, 0, 0, false, true);
}

Decimal Decimal::fromString(QStringView text)
{
    return DecimalKernel::parse(text.utf16(), text.size(), true, nullptr);
}

std::optional<Decimal> Decimal::fromStringExactly(QStringView text)
{
    bool exact = true;
    const Decimal value = DecimalKernel::parse(text.utf16(), text.size(), true, nullptr, &exact);
    // Both tests are needed: text without a number is NaN but leaves `exact` true, and a rounded
    // number is not NaN.
    if (value.isNaN() || !exact)
        return std::nullopt;
    return value;
}

Decimal Decimal::fromLeadingNumber(QStringView text, qsizetype *consumed, bool *exact)
{
    return DecimalKernel::parse(text.utf16(), text.size(), false, consumed, exact);
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return notANumber();
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value); // shortest round trip
    return DecimalKernel::parse(buffer, qsizetype(written.ptr - buffer), true, nullptr);
}

// NaN answers 0 just as zero does, so callers that care have to ask for NaN separately.
int Decimal::sign() const noexcept
{
    if (m_nan || (m_low | m_high) == 0)
        return 0;
    return m_negative ? -1 : 1;
}

QString Decimal::toString() const
{
    char text[kMaxTextLength];
    return QString::fromLatin1(text, toChars(text));
}

// Writes plain notation without an exponent or a terminating zero and answers the length; `text`
// needs room for kMaxTextLength characters.
int Decimal::toChars(char *text) const
{
    if (m_nan)
        return int(std::copy_n("NaN", 3, text) - text);
    const u128 value = mantissa();
    if (value == 0) {
        *text = '0';
        return 1;
    }

    char digits[40];
    const int count = writeDigits(value, digits);
    // Longest text: "-0." + 127 zeros + 38 digits, or 38 digits + 127 zeros.
    char *out = text;
    if (m_negative)
        *out++ = '-';
    const int exponent = m_exponent;
    if (exponent >= 0) {
        out = std::copy(digits, digits + count, out);
        out = std::fill_n(out, exponent, '0');
    } else {
        // The digits 12345 with exponent -3 give point = 2 and "12.345"; the digit 5 with exponent
        // -3 gives point = -2 and "0.005".
        const int point = count + exponent; // digits before the point
        if (point > 0) {
            out = std::copy(digits, digits + point, out);
            *out++ = '.';
            out = std::copy(digits + point, digits + count, out);
        } else {
            *out++ = '0';
            *out++ = '.';
            out = std::fill_n(out, -point, '0');
            out = std::copy(digits, digits + count, out);
        }
    }
    return int(out - text);
}

// Writes the mantissa and exponent as text and lets from_chars convert it, so the value is rounded
// to binary once. Scaling a double by powers of ten could round several times.
double Decimal::toDouble() const noexcept
{
    if (m_nan)
        return std::numeric_limits<double>::quiet_NaN();
    const u128 value = mantissa();
    if (value == 0)
        return 0.0;
    char text[64];
    char *out = text;
    if (m_negative)
        *out++ = '-';
    out += writeDigits(value, out);
    *out++ = 'e';
    out = std::to_chars(out, text + sizeof text, int(m_exponent)).ptr;
    double result = 0.0;
    std::from_chars(text, out, result); // correctly rounded
    return result;
}

// Drops the fraction, so 12.7 gives 12 and -12.7 gives -12. NaN and values outside the 64-bit
// range give no value.
std::optional<std::int64_t> Decimal::toInt64() const noexcept
{
    if (m_nan)
        return std::nullopt;
    const u128 value = mantissa();
    u128 whole;
    if (m_exponent >= 0) {
        if (value == 0)
            return 0;
        // 10^19 is already above the largest signed 64-bit value, so a non-zero mantissa with a
        // larger exponent than 18 can't fit.
        if (m_exponent > 18 || (value >> 64) != 0)
            return std::nullopt;
        whole = value * kPow10u64[m_exponent]; // below 2^64 × 10^18, no wrap
    } else {
        // More than 38 places below the point leave nothing of a mantissa under 10^38; the test
        // also keeps the table index in range.
        whole = -m_exponent > kDigits ? 0 : value / kPow10[-m_exponent];
    }
    // Negative numbers reach one further: 2^63 is allowed with a minus sign, and 2^63 - 1 without.
    const u128 limit = u128(u64(std::numeric_limits<std::int64_t>::max())) + (m_negative ? 1 : 0);
    if (whole > limit)
        return std::nullopt;
    if (m_negative)
        return std::int64_t(0 - u64(whole));
    return std::int64_t(u64(whole));
}

Decimal Decimal::add(const Decimal &other, const DecimalBehavior &behavior, DecimalStatus *status) const
{
    return DecimalKernel::add(*this, other, other.m_negative, behavior, status);
}

// An addition with the other sign flipped. Flipping the sign of a zero does no harm, as add()
// leaves zeros out before looking at it.
Decimal Decimal::subtract(const Decimal &other, const DecimalBehavior &behavior, DecimalStatus *status) const
{
    return DecimalKernel::add(*this, other, !other.m_negative, behavior, status);
}

Decimal Decimal::multiply(const Decimal &other, const DecimalBehavior &behavior, DecimalStatus *status) const
{
    return DecimalKernel::multiply(*this, other, behavior, status);
}

Decimal Decimal::divide(const Decimal &other, const DecimalBehavior &behavior, DecimalStatus *status) const
{
    return DecimalKernel::divide(*this, other, behavior, status);
}

Decimal Decimal::power(unsigned exponent, const DecimalBehavior &behavior, DecimalStatus *status) const
{
    return DecimalKernel::power(*this, exponent, behavior, status);
}

Decimal Decimal::multiplyByPowerOf10(int power, const DecimalBehavior &behavior, DecimalStatus *status) const
{
    return DecimalKernel::shifted(*this, power, behavior, status);
}

Decimal Decimal::rounded(int scale, RoundingMode mode, DecimalStatus *status) const
{
    return DecimalKernel::rounded(*this, DecimalBehavior::rounding(scale, mode), status);
}

Decimal Decimal::rounded(const DecimalBehavior &behavior, DecimalStatus *status) const
{
    return DecimalKernel::rounded(*this, behavior, status);
}

Decimal Decimal::negated() const noexcept
{
    // Zero has no sign and NaN keeps its one form, so both are returned as they are.
    if (m_nan || (m_low | m_high) == 0)
        return *this;
    Decimal result = *this;
    result.m_negative = !m_negative;
    return result;
}

Decimal Decimal::abs() const noexcept
{
    Decimal result = *this;
    result.m_negative = false;
    return result;
}

// A total order that can be used for sorting: NaN equals NaN and comes before every number.
// Numbers are compared by sign, then by the position of their leading digit, and by aligned
// mantissas when those agree.
int Decimal::compare(const Decimal &other) const noexcept
{
    if (m_nan || other.m_nan)
        return m_nan == other.m_nan ? 0 : (m_nan ? -1 : 1);
    const int a = sign();
    const int b = other.sign();
    if (a != b)
        return a < b ? -1 : 1;
    if (a == 0)
        return 0;

    const u128 x = mantissa();
    const u128 y = other.mantissa();
    int magnitude;
    if (m_exponent == other.m_exponent) {
        magnitude = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        // Digit count plus exponent tells where the leading digit stands: 3 for both 123 and 5 ×
        // 10^2. These tie, so 5 is aligned to 500 and compared with 123.
        const int xTop = digitCount(x) + m_exponent;
        const int yTop = digitCount(y) + other.m_exponent;
        if (xTop != yTop) {
            magnitude = xTop < yTop ? -1 : 1;
        } else if (m_exponent > other.m_exponent) {
            // Same leading position: the exponents differ by under 38.
            const u128 aligned = x * kPow10[m_exponent - other.m_exponent];
            magnitude = aligned < y ? -1 : (aligned > y ? 1 : 0);
        } else {
            const u128 aligned = y * kPow10[other.m_exponent - m_exponent];
            magnitude = x < aligned ? -1 : (x > aligned ? 1 : 0);
        }
    }
    // Among negative numbers the larger magnitude is the smaller number.
    return a > 0 ? magnitude : -magnitude;
}

// A new member that enlarges the class or makes copying non-trivial stops the build here.
static_assert(sizeof(Decimal) == 24);
static_assert(std::is_trivially_copyable_v<Decimal>);

} // namespace mirvo
