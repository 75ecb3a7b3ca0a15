/*
 * Works out whether a set of amount texts uses a decimal comma or a decimal point, then reads
 * single texts by that mark into exact decimals. Both public functions first reduce a text with
 * bareNumber to its digits and marks, with the sign kept apart. decimalMarkOf lets each text vote
 * through markTold; amountOf takes the resulting mark and refuses to read without one. Nothing is
 * kept between calls, so the caller carries the mark from the first step to the second.
 */
#include "routing/QVTCSVAmountForm.h"

#include <QChar>

#include <algorithm>

namespace QVTCSVAmountForm {

namespace {

// A text's number without its sign and what surrounds it, and whether it was
// negative.
struct Bare
{
    // Holds the group and decimal marks as well as the digits; only its first character is known
    // to be a digit.
    QString digits;
    bool negative = false;
};

bool isLeftOut(QChar c)
{
    return c.isSpace() || c.category() == QChar::Symbol_Currency;
}

// Takes symbols, spaces and currency signs out wherever they stand, so "1 234,56 €" becomes
// "1234,56", then takes off one sign. What follows the first digit is not checked here: "12abc"
// passes, and amountOf refuses it later.
std::optional<Bare> bareNumber(QString text, const QStringList &currencySymbols)
{
    for (const QString &symbol : currencySymbols) {
        if (!symbol.isEmpty())
            text.remove(symbol, Qt::CaseInsensitive);
    }
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (!isLeftOut(c))
            kept.append(c);
    }
    Bare bare;
    // Only one pair of parentheses or one sign comes off: "(5)" and "5-" both give a negative 5,
    // while "(-5)" keeps its minus and fails the digit test below.
    if (kept.size() >= 2 && kept.front() == u'(' && kept.back() == u')') {
        bare.negative = true;
        kept = kept.mid(1, kept.size() - 2);
    } else if (!kept.isEmpty() && (kept.front() == u'-' || kept.front() == QChar(0x2212))) {
        bare.negative = true;
        kept.remove(0, 1);
    } else if (!kept.isEmpty() && kept.front() == u'+') {
        kept.remove(0, 1);
    } else if (!kept.isEmpty() && kept.back() == u'-') {
        bare.negative = true;
        kept.chop(1);
    }
    if (kept.isEmpty() || !kept.front().isDigit())
        return std::nullopt;
    bare.digits = kept;
    return bare;
}

// Narrower than QChar::isDigit, which also accepts the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whether `whole` is digits grouped by threes with `group` ("1.234.567"),
// or digits without a group mark.
bool isGroupedWhole(QStringView whole, QChar group)
{
    if (whole.isEmpty())
        return false;
    const qsizetype first = whole.indexOf(group);
    if (first < 0)
        return std::all_of(whole.begin(), whole.end(), isAsciiDigit);
    // One to three digits stand before the first mark, so "1234.567" is not grouped.
    if (first == 0 || first > 3)
        return false;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // From the first mark on, every fourth place must hold a mark: in "1.234.567" these are
        // places 1 and 5.
        const bool groupPlace = i >= first && (i - first) % 4 == 0;
        if (groupPlace ? whole[i] != group : !isAsciiDigit(whole[i]))
            return false;
    }
    // A mark and its three digits make a block of four; "1.23" leaves three characters over and
    // fails.
    return (whole.size() - first) % 4 == 0;
}

// The mark a bare number tells, Undecided when it tells none.
DecimalMark markTold(QStringView number)
{
    const qsizetype lastComma = number.lastIndexOf(u',');
    const qsizetype lastPoint = number.lastIndexOf(u'.');
    if (lastComma < 0 && lastPoint < 0)
        return DecimalMark::Undecided;
    if (lastComma >= 0 && lastPoint >= 0) {
        // Both: the later one is the decimal mark, the earlier ones group.
        const bool comma = lastComma > lastPoint;
        const qsizetype decimal = comma ? lastComma : lastPoint;
        const QChar group = comma ? u'.' : u',';
        const QStringView fraction = number.mid(decimal + 1);
        if (fraction.isEmpty() || !std::all_of(fraction.begin(), fraction.end(), isAsciiDigit)
            || !isGroupedWhole(number.left(decimal), group))
            return DecimalMark::Undecided;
        return comma ? DecimalMark::Comma : DecimalMark::Point;
    }
    const QChar mark = lastComma >= 0 ? u',' : u'.';
    const DecimalMark asDecimal = lastComma >= 0 ? DecimalMark::Comma : DecimalMark::Point;
    const DecimalMark asGroup = lastComma >= 0 ? DecimalMark::Point : DecimalMark::Comma;
    // "1.234.567" repeats the point, so the point groups and the mark told is the comma.
    if (number.count(mark) > 1) // only a group mark repeats
        return isGroupedWhole(number, mark) ? asGroup : DecimalMark::Undecided;
    const qsizetype at = number.indexOf(mark);
    const QStringView whole = number.left(at);
    const QStringView fraction = number.mid(at + 1);
    if (whole.isEmpty() || fraction.isEmpty() || !std::all_of(whole.begin(), whole.end(), isAsciiDigit)
        || !std::all_of(fraction.begin(), fraction.end(), isAsciiDigit))
        return DecimalMark::Undecided;
    // "1.234" and "12,345" group as well as they divide.
    if (fraction.size() == 3 && whole.size() <= 3)
        return DecimalMark::Undecided;
    // "12,5" tells the comma here, and "1234.567" the point, since four digits before a mark
    // cannot be a first group.
    return asDecimal;
}

} // namespace

DecimalMark decimalMarkOf(const QStringList &amounts)
{
    qsizetype commas = 0;
    qsizetype points = 0;
    for (const QString &text : amounts) {
        // Without symbols, only spaces and Unicode currency signs are taken out; a text with a
        // letter code, such as "EUR 12,50", casts no vote.
        const std::optional<Bare> bare = bareNumber(text, {});
        if (!bare)
            continue;
        switch (markTold(bare->digits)) {
        case DecimalMark::Comma:
            ++commas;
            break;
        case DecimalMark::Point:
            ++points;
            break;
        case DecimalMark::Undecided:
            break;
        }
    }
    // Three "12,50" against one "3.20" give Comma; a tie, none against none included, decides
    // nothing.
    if (commas == points)
        return DecimalMark::Undecided;
    return commas > points ? DecimalMark::Comma : DecimalMark::Point;
}

std::optional<mirvo::Decimal> amountOf(const QString &text, DecimalMark mark, const QStringList &currencySymbols)
{
    if (mark == DecimalMark::Undecided)
        return std::nullopt;
    const std::optional<Bare> bare = bareNumber(text, currencySymbols);
    // Short enough to stay within the decimal's exact digits.
    if (!bare || bare->digits.size() > 40)
        return std::nullopt;
    const QChar decimal = mark == DecimalMark::Comma ? u',' : u'.';
    const QChar group = mark == DecimalMark::Comma ? u'.' : u',';
    const qsizetype at = bare->digits.indexOf(decimal);
    // A second decimal mark makes the text unreadable: "1,234,567" is refused for Comma.
    if (at >= 0 && bare->digits.indexOf(decimal, at + 1) >= 0)
        return std::nullopt;
    // Without a decimal mark the whole text is the whole number, so "1.234" is 1234 for Comma, but
    // 1.234 for Point.
    const QStringView whole = at >= 0 ? QStringView(bare->digits).left(at) : QStringView(bare->digits);
    const QStringView fraction = at >= 0 ? QStringView(bare->digits).mid(at + 1) : QStringView();
    if (!isGroupedWhole(whole, group) || (at >= 0 && fraction.isEmpty())
        || !std::all_of(fraction.begin(), fraction.end(), isAsciiDigit))
        return std::nullopt;
    // The decimal is given a text without group marks and with a point: "(1.234,56)" read for
    // Comma becomes "-1234.56".
    QString plain = bare->negative ? QStringLiteral("-") : QString();
    for (const QChar c : whole) {
        if (c != group)
            plain.append(c);
    }
    if (!fraction.isEmpty())
        plain += QLatin1Char('.') + fraction.toString();
    return mirvo::Decimal::fromStringExactly(plain);
}

} // namespace QVTCSVAmountForm
