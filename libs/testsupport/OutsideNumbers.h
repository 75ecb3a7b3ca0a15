#pragma once

// Numbers from outside across the decimal's range and beyond it, for the
// table tests of every reader of outside numbers: "1E{e}", "-.03005E{e}"
// and "12.5e{e}" for every e in -200..200. A reader gives each either its
// exact value or a missing field: never not-a-number, never a rounded
// value, never a crash.
//
// The exact value is worked out from the digits, not by the decimal's own
// parser: a decimal holds ±m×10^x (m without trailing zeros, d digits) when
// d <= 38, x >= -128 and x + d <= 165 (the largest is (10^38-1)×10^127).

#include <QString>

#include <optional>
#include <vector>

namespace mirvo::testing {

struct OutsideNumber
{
    QString text;   // as it arrives: "-.03005E-125"
    QString digits; // significant digits, no leading or trailing zeros: "3005"
    int exponent;   // the value is ±digits × 10^exponent
    bool negative;

    // The decimal's text (Decimal::toString: plain, no exponent, no
    // trailing zeros) of the value × 10^shift, negated when `negate`; none
    // when no decimal holds that value exactly.
    std::optional<QString> exactText(int shift = 0, bool negate = false) const
    {
        const long long x = (long long)exponent + shift;
        const long long d = digits.size();
        if (d > 38 || x < -128 || x + d > 165)
            return std::nullopt;
        QString plain;
        if (x >= 0)
            plain = digits + QString(qsizetype(x), QLatin1Char('0'));
        else if (-x >= d)
            plain = QStringLiteral("0.") + QString(qsizetype(-x - d), QLatin1Char('0')) + digits;
        else
            plain = digits.left(qsizetype(d + x)) + QLatin1Char('.') + digits.mid(qsizetype(d + x));
        return negative != negate ? QLatin1Char('-') + plain : plain;
    }
};

// The 3 × 401 cases, in the order of the forms above.
inline std::vector<OutsideNumber> outsideNumbers()
{
    std::vector<OutsideNumber> cases;
    cases.reserve(3 * 401);
    struct Form
    {
        const char *prefix;
        const char *mark;
        const char *digits;
        int shift; // exponent of the digits' last place at e = 0
        bool negative;
    };
    const Form forms[] = {
        {"1", "E", "1", 0, false},
        {"-.03005", "E", "3005", -5, true},
        {"12.5", "e", "125", -1, false},
    };
    for (const Form &form : forms) {
        for (int e = -200; e <= 200; ++e) {
            cases.push_back({QString::fromLatin1(form.prefix) + QString::fromLatin1(form.mark) + QString::number(e),
                             QString::fromLatin1(form.digits), e + form.shift, form.negative});
        }
    }
    return cases;
}

} // namespace mirvo::testing
