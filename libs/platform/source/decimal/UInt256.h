#pragma once

// Unsigned 256-bit integer for Decimal's intermediates: the full product of
// two 128-bit mantissas, an aligned sum, a scaled dividend. Only the few
// operations the decimal kernel needs, all without heap allocation.

#include <array>
#include <bit>
#include <cstdint>

namespace mirvo::detail {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// A 64-bit divisor prepared for division by multiplication (Möller and
// Granlund's reciprocal of a normalised divisor). Tables of these for the
// powers of ten are built at compile time; building one at run time costs a
// division.
struct Divisor64
{
    u64 normalised = 0; // the divisor shifted so its top bit is set
    u64 reciprocal = 0; // floor((2^128 - 1) / normalised) - 2^64
    int shift = 0;

    constexpr Divisor64() = default;
    constexpr explicit Divisor64(u64 divisor)
        : normalised(divisor << std::countl_zero(divisor)),
          // (2^128 - 1) / n - 2^64, written so the quotient fits 64 bits.
          reciprocal(u64(((u128(~normalised) << 64) | ~u64(0)) / normalised)),
          shift(std::countl_zero(divisor))
    {
    }
};

// (high:low) / d for a normalised divisor with high < d.normalised.
inline u64 divide2By1(u64 high, u64 low, const Divisor64 &d, u64 *remainder)
{
    const u128 estimate = u128(d.reciprocal) * high + ((u128(high + 1) << 64) | low); // wraps mod 2^128
    u64 quotient = u64(estimate >> 64);
    u64 rest = low - quotient * d.normalised;
    if (rest > u64(estimate)) {
        --quotient;
        rest += d.normalised;
    }
    if (rest >= d.normalised) {
        ++quotient;
        rest -= d.normalised;
    }
    *remainder = rest;
    return quotient;
}

// value / divisor by multiplication, answering the remainder.
inline u128 divide128(u128 value, const Divisor64 &d, u64 *remainder)
{
    const int s = d.shift;
    const u64 high = u64(value >> 64);
    const u64 low = u64(value);
    u64 rest = s ? high >> (64 - s) : 0;
    const u64 q1 = divide2By1(rest, s ? (high << s) | (low >> (64 - s)) : high, d, &rest);
    const u64 q0 = divide2By1(rest, low << s, d, &rest);
    *remainder = rest >> s;
    return (u128(q1) << 64) | q0;
}

struct UInt256
{
    std::array<u64, 4> limb{}; // least significant first

    constexpr UInt256() = default;
    constexpr UInt256(u128 value) : limb{u64(value), u64(value >> 64), 0, 0} {}

    constexpr bool isZero() const { return (limb[0] | limb[1] | limb[2] | limb[3]) == 0; }
    constexpr bool fits128() const { return (limb[2] | limb[3]) == 0; }
    constexpr u128 low128() const { return (u128(limb[1]) << 64) | limb[0]; }

    constexpr int bitWidth() const
    {
        for (int i = 3; i >= 0; --i) {
            if (limb[i])
                return 64 * i + int(std::bit_width(limb[i]));
        }
        return 0;
    }

    // *this *= factor; the caller keeps the product below 2^256.
    constexpr void multiplyBy(u64 factor)
    {
        u64 carry = 0;
        for (u64 &word : limb) {
            const u128 product = u128(word) * factor + carry;
            word = u64(product);
            carry = u64(product >> 64);
        }
    }

    // *this /= divisor, answering the remainder.
    u64 divideBy(const Divisor64 &d)
    {
        int top = 3;
        while (top > 0 && limb[top] == 0)
            --top;
        const int s = d.shift;
        u64 remainder = s ? limb[top] >> (64 - s) : 0;
        for (int i = top; i >= 0; --i) {
            const u64 word = s ? (limb[i] << s) | (i > 0 ? limb[i - 1] >> (64 - s) : 0) : limb[i];
            limb[i] = divide2By1(remainder, word, d, &remainder);
        }
        return remainder >> s;
    }

    // The caller keeps the sum below 2^256.
    constexpr void add(const UInt256 &other)
    {
        u64 carry = 0;
        for (int i = 0; i < 4; ++i) {
            const u128 sum = u128(limb[i]) + other.limb[i] + carry;
            limb[i] = u64(sum);
            carry = u64(sum >> 64);
        }
    }

    // The caller keeps *this >= other.
    constexpr void subtract(const UInt256 &other)
    {
        u64 borrow = 0;
        for (int i = 0; i < 4; ++i) {
            const u64 a = limb[i];
            const u64 b = other.limb[i];
            const u64 difference = a - b - borrow;
            borrow = (a < b || (a == b && borrow)) ? 1 : 0;
            limb[i] = difference;
        }
    }

    constexpr int compare(const UInt256 &other) const
    {
        for (int i = 3; i >= 0; --i) {
            if (limb[i] != other.limb[i])
                return limb[i] < other.limb[i] ? -1 : 1;
        }
        return 0;
    }

    static constexpr UInt256 multiply(u128 a, u128 b)
    {
        const u64 a0 = u64(a), a1 = u64(a >> 64);
        const u64 b0 = u64(b), b1 = u64(b >> 64);
        const u128 p00 = u128(a0) * b0;
        const u128 p01 = u128(a0) * b1;
        const u128 p10 = u128(a1) * b0;
        const u128 p11 = u128(a1) * b1;

        UInt256 r;
        r.limb[0] = u64(p00);
        const u128 middle = (p00 >> 64) + u64(p01) + u64(p10);
        r.limb[1] = u64(middle);
        const u128 upper = (middle >> 64) + (p01 >> 64) + (p10 >> 64) + u64(p11);
        r.limb[2] = u64(upper);
        r.limb[3] = u64((upper >> 64) + (p11 >> 64));
        return r;
    }
};

// A divisor of up to 128 bits prepared for long division.
struct Divisor128
{
    u128 value = 0;
    Divisor64 low;  // the divisor itself when it fits 64 bits
    Divisor64 top;  // else the top limb of the normalised divisor (shift 0)
    u64 second = 0; // and its second limb
    int shift = 0;

    constexpr Divisor128() = default;
    constexpr explicit Divisor128(u128 divisor) : value(divisor)
    {
        const u64 high = u64(divisor >> 64);
        if (high == 0) {
            low = Divisor64(u64(divisor));
            return;
        }
        shift = std::countl_zero(high);
        const u128 normalised = divisor << shift;
        top = Divisor64(u64(normalised >> 64));
        second = u64(normalised);
    }
};

// numerator / divisor (divisor != 0), with the remainder. Long division on
// 64-bit limbs (Knuth's algorithm D for a two-limb divisor), each quotient
// limb estimated by multiplying with the top limb's reciprocal.
inline UInt256 divide(const UInt256 &numerator, const Divisor128 &divisor, u128 *remainder)
{
    if ((divisor.value >> 64) == 0) {
        UInt256 quotient = numerator;
        *remainder = quotient.divideBy(divisor.low);
        return quotient;
    }

    // Shift the numerator as the divisor was normalised; it gains a limb.
    const int shift = divisor.shift;
    const u64 v1 = divisor.top.normalised;
    const u64 v0 = divisor.second;
    u64 u[5];
    if (shift == 0) {
        for (int i = 0; i < 4; ++i)
            u[i] = numerator.limb[i];
        u[4] = 0;
    } else {
        u[0] = numerator.limb[0] << shift;
        for (int i = 1; i < 4; ++i)
            u[i] = (numerator.limb[i] << shift) | (numerator.limb[i - 1] >> (64 - shift));
        u[4] = numerator.limb[3] >> (64 - shift);
    }

    UInt256 quotient;
    const u128 base = u128(1) << 64;
    for (int j = 2; j >= 0; --j) {
        // Estimate the quotient limb from the top two limbs; it is at most
        // two too large, and the test below mends all but the rarest case.
        u64 qhat;
        u128 rhat;
        if (u[j + 2] >= v1) {
            qhat = ~u64(0);
            rhat = u128(u[j + 1]) + v1;
        } else {
            u64 rest;
            qhat = divide2By1(u[j + 2], u[j + 1], divisor.top, &rest);
            rhat = rest;
        }
        while (rhat < base && u128(qhat) * v0 > ((rhat << 64) | u[j])) {
            --qhat;
            rhat += v1;
        }

        // u[j..j+2] -= qhat * v
        u64 borrow = 0;
        u64 carry = 0;
        const u64 vs[2] = {v0, v1};
        for (int i = 0; i < 2; ++i) {
            const u128 product = u128(qhat) * vs[i] + carry;
            carry = u64(product >> 64);
            const u64 low = u64(product);
            const u64 a = u[i + j];
            u[i + j] = a - low - borrow;
            borrow = (a < low || (a == low && borrow)) ? 1 : 0;
        }
        const u64 a = u[j + 2];
        u[j + 2] = a - carry - borrow;
        borrow = (a < carry || (a == carry && borrow)) ? 1 : 0;

        u64 q = qhat;
        if (borrow) {
            // qhat was one too large: add the divisor back.
            --q;
            u64 c = 0;
            for (int i = 0; i < 2; ++i) {
                const u128 sum = u128(u[i + j]) + vs[i] + c;
                u[i + j] = u64(sum);
                c = u64(sum >> 64);
            }
            u[j + 2] += c;
        }
        quotient.limb[j] = q;
    }

    const u128 rest = (u128(u[1]) << 64) | u[0];
    *remainder = shift == 0 ? rest : (rest >> shift);
    return quotient;
}

inline UInt256 divide(const UInt256 &numerator, u128 divisor, u128 *remainder)
{
    return divide(numerator, Divisor128(divisor), remainder);
}

} // namespace mirvo::detail
