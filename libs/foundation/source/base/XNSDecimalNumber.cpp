#include "base/XNSDecimalNumber.h"

#include "base/QVTLocalizedNumberFormatter.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <optional>

using mirvo::Decimal;
using mirvo::Locale;
using mirvo::NumberFormatter;

namespace {

// ---- reading amount text ----------------------------------------------------

bool isWhitespaceOrNewline(char32_t c)
{
    return c == U'\t' || (c >= 0x0a && c <= 0x0d) || c == 0x85 || c == 0x2028 || c == 0x2029
        || QChar::category(c) == QChar::Separator_Space;
}

bool isSymbol(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

// Trims whole code points (a symbol outside the BMP is one surrogate pair).
template<typename Predicate>
QString trimmedBy(const QString &text, Predicate matches)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const QChar c = text.at(begin);
        if (c.isHighSurrogate() && begin + 1 < end && text.at(begin + 1).isLowSurrogate()) {
            if (!matches(QChar::surrogateToUcs4(c, text.at(begin + 1))))
                break;
            begin += 2;
        } else {
            if (!matches(c.unicode()))
                break;
            ++begin;
        }
    }
    while (end > begin) {
        const QChar c = text.at(end - 1);
        if (c.isLowSurrogate() && end - 2 >= begin && text.at(end - 2).isHighSurrogate()) {
            if (!matches(QChar::surrogateToUcs4(text.at(end - 2), c)))
                break;
            end -= 2;
        } else {
            if (!matches(c.unicode()))
                break;
            --end;
        }
    }
    return text.mid(begin, end - begin);
}

// Removes every character of `characters` within [0, end).
void removeBefore(QString &text, qsizetype end, QStringView characters)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i >= end || !characters.contains(text.at(i)))
            kept.append(text.at(i));
    }
    text = kept;
}

bool containsIn(const QString &text, qsizetype from, qsizetype to, QChar c)
{
    for (qsizetype i = from; i < to; ++i) {
        if (text.at(i) == c)
            return true;
    }
    return false;
}

// Grouping marks in the front of the text. Besides "'" the typographic
// apostrophe that Swiss amounts use; besides the no-break space the narrow
// one that French amounts use.
constexpr char16_t kApostrophes[] = u"'\u2019";
constexpr QChar kNoBreakSpace(0x00a0);
constexpr QChar kNarrowNoBreakSpace(0x202f);

// The value of the commonest amount text, an optional minus and digits with
// at most two decimals after a point or a comma ("-12,50", "1234.5", "7"),
// which every rule below would leave as it is but for the comma; nullopt for
// any other text, and for zero, whose reading the rules below decide.
std::optional<Decimal> plainAmountValue(const QString &text)
{
    const qsizetype size = text.size();
    // Short enough to stay within the decimal's exact digits.
    if (size == 0 || size > 30)
        return std::nullopt;
    char16_t buffer[32];
    qsizetype i = 0;
    if (text.at(0) == u'-') {
        buffer[0] = u'-';
        i = 1;
    }
    qsizetype digits = 0;
    qsizetype separator = -1;
    for (; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            buffer[i] = c;
            ++digits;
        } else if ((c == u'.' || (c == u',' && size > 3)) && separator < 0 && digits > 0) {
            // A comma is a decimal mark only in a text of more than three characters.
            buffer[i] = u'.';
            separator = i;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || (separator >= 0 && (size - separator - 1 < 1 || size - separator - 1 > 2)))
        return std::nullopt;
    const Decimal value = Decimal::fromLeadingNumber(QStringView(buffer, size));
    if (value.isNaN() || value.isZero())
        return std::nullopt;
    return value;
}

} // namespace

namespace {

// The currency reading; `exact` tells whether the number it read is the
// text's value (true also when it read none).
Decimal readCurrencyString(const QString &text, bool *exact)
{
    *exact = true;
    if (text.isEmpty())
        return Decimal();
    // Statements are mostly plain amounts: they need none of the clean-up.
    if (const std::optional<Decimal> plain = plainAmountValue(text))
        return *plain;
    const QString trimmed = trimmedBy(trimmedBy(text, isWhitespaceOrNewline), isSymbol);
    if (trimmed.isEmpty())
        return Decimal();

    QString s = trimmed;
    s.remove(QLatin1Char('$'));
    s.remove(QLatin1Char(' '));
    for (int pass = 0; pass < 2; ++pass) {
        if (s.size() > 3)
            removeBefore(s, s.size() - 3, kApostrophes);
    }
    s.remove(kNoBreakSpace);
    s.remove(kNarrowNoBreakSpace);
    if (s.isEmpty())
        return Decimal();

    // A comma among the last three characters is a decimal comma.
    if (s.size() > 3) {
        for (qsizetype i = s.size() - 3; i < s.size(); ++i) {
            if (s.at(i) == QLatin1Char(','))
                s[i] = QLatin1Char('.');
        }
    }
    // Periods in the front group thousands, unless the end holds no period:
    // then the text has more than two decimals ("1.234", "1.2345").
    if (s.size() > 3) {
        const qsizetype back = s.size() - 3;
        const bool frontHasPeriod = containsIn(s, 0, back, QLatin1Char('.'));
        const bool backHasPeriod = containsIn(s, back, s.size(), QLatin1Char('.'));
        if (!(frontHasPeriod && !backHasPeriod))
            removeBefore(s, back, u".");
    }
    // Commas in the front group thousands. A leading sign does not shift
    // the window: "-1,234" is -1234 like "1,234" is 1234.
    if (s.size() - 3 > 0)
        removeBefore(s, s.size() - 3, u",");

    const Decimal number = Decimal::fromLeadingNumber(s, nullptr, exact);
    if (!number.isNaN() && !number.isZero())
        return number;
    // The leading number of the trimmed text, read as a decimal (no double).
    // A number of the cleaned text that could not be held leaves the
    // reading inexact whatever this one gives.
    bool fallbackExact = true;
    const Decimal fallback = Decimal::fromLeadingNumber(trimmed, nullptr, &fallbackExact);
    *exact = *exact && fallbackExact;
    return fallback.isNaN() ? Decimal() : fallback;
}

} // namespace

Decimal decimalNumberFromCurrencyString(const QString &text)
{
    bool exact = true;
    return readCurrencyString(text, &exact);
}

std::optional<Decimal> exactDecimalFromCurrencyString(const QString &text)
{
    bool exact = true;
    const Decimal number = readCurrencyString(text, &exact);
    if (!exact)
        return std::nullopt;
    return number;
}

Decimal makeDecimalFromNumber(const QVariant &number)
{
    if (!number.isValid() || number.isNull())
        return Decimal();
    if (number.metaType() == QMetaType::fromType<Decimal>())
        return number.value<Decimal>();
    if (number.metaType() == QMetaType::fromType<bool>())
        return Decimal(number.toBool() ? 1 : 0);
    return Decimal::fromLeadingNumber(number.toString());
}

Decimal absoluteValue(const Decimal &amount)
{
    if (amount.compare(Decimal()) >= 0)
        return amount;
    return decimalNumberByReversingSign(amount);
}

Decimal decimalNumberByReversingSign(const Decimal &amount)
{
    static const Decimal minusOne = Decimal::fromString(u"-1");
    return amount.multiply(minusOne);
}

// ---- amount text ------------------------------------------------------------

namespace {

struct AmountFormatters
{
    QVTLocalizedNumberFormatter nonZero;
    QVTLocalizedNumberFormatter zero;
    QVTLocalizedNumberFormatter ungrouped;
};

void setNegativeForm(NumberFormatter &formatter, const QString &currencyCode)
{
    if (currencyCode == QLatin1String("INR")) {
        formatter.setNegativeFormat(QStringLiteral("-#,##0.00"));
    } else {
        formatter.setNegativePrefix(QStringLiteral("-"));
        formatter.setNegativeSuffix(QString());
    }
}

Locale preferredLanguageLocale()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return Locale(languages.isEmpty() ? QStringLiteral("EN") : languages.first());
}

AmountFormatters makeFormatters(const Locale &locale)
{
    AmountFormatters f;
    const QString code = locale.currencyCode();
    for (QVTLocalizedNumberFormatter *formatter : {&f.nonZero, &f.zero}) {
        formatter->setLocale(locale);
        formatter->setNumberStyle(NumberFormatter::Style::Currency);
        formatter->setCurrencySymbol(QString());
        setNegativeForm(*formatter, code);
    }
    f.zero.setAlwaysShowsDecimalSeparator(code != QLatin1String("JPY"));

    f.ungrouped.setLocale(locale);
    f.ungrouped.setNumberStyle(NumberFormatter::Style::Currency);
    if (code == QLatin1String("INR")) {
        // Keep the rupee's fraction digits in the language's separators.
        f.ungrouped.setLocale(preferredLanguageLocale());
        f.ungrouped.setCurrencyCode(code);
    }
    f.ungrouped.setCurrencySymbol(QString());
    f.ungrouped.setNegativePrefix(QStringLiteral("-"));
    f.ungrouped.setNegativeSuffix(QString());
    f.ungrouped.setUsesGroupingSeparator(false);
    return f;
}

// Per thread, so that no lock is taken for every row of a register; per
// locale, so that a program that changes the current locale sees it.
AmountFormatters &formattersForCurrentLocale()
{
    // A program uses a locale or two; the bound only keeps a stream of
    // arbitrary identifiers from growing the cache without end.
    constexpr qsizetype kMaxLocales = 16;
    thread_local QHash<QString, AmountFormatters> cache;
    const Locale locale = Locale::current();
    auto it = cache.find(locale.identifier());
    if (it == cache.end()) {
        if (cache.size() >= kMaxLocales)
            cache.clear();
        it = cache.insert(locale.identifier(), makeFormatters(locale));
    }
    return it.value();
}

} // namespace

QString localizedString(const Decimal &amount)
{
    AmountFormatters &f = formattersForCurrentLocale();
    const NumberFormatter &formatter = amount.isZero() ? f.zero : f.nonZero;
    // With the symbol gone, the space that set it apart goes too.
    return formatter.stringFromNumber(amount).trimmed();
}

QString localizedStringWithoutThousandsSeparator(const Decimal &amount)
{
    return formattersForCurrentLocale().ungrouped.stringFromNumber(amount).trimmed();
}

QString stringRepresentation(const Decimal &amount)
{
    if (amount.isNaN())
        return QStringLiteral("nan");
    QString text = amount.rounded(2, mirvo::RoundingMode::Plain).toString();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text + QLatin1String(".00");
    return text.leftJustified(point + 3, QLatin1Char('0'));
}
