/*
 * Turns Decimals into text and text into Decimals through an ICU formatter that is built lazily
 * from m_settings. Setters that affect the output record a value and call changed(), which drops
 * the ICU object; the next use goes through formatter(), which builds it again and lays the
 * overrides over the style's defaults in a fixed order. Getters mostly ask that finished object,
 * so they report the values in effect. Reading centres on getObjectValue(), which
 * numberFromString() and the keystroke check build on.
 */
#include "locale/NumberFormatter.h"

#include <QByteArray>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/fmtable.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>

namespace mirvo {

namespace {

// Spelled-out numbers are short; reading words from a longer stretch only
// costs time (ICU's rule-based parser tries every rule at every position).
constexpr qsizetype kSpellOutParseLimit = 256;
// Texts echoed into error messages are cut here.
constexpr qsizetype kEchoLimit = 64;
// Upper bound for both fraction digit settings; the setters clamp to it.
constexpr int kMaxFractionDigits = 40;

// Copies the text, so the result may outlive the QString it came from.
icu::UnicodeString toUnicode(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), static_cast<int32_t>(text.size()));
}

QString fromUnicode(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// The subpatterns of "positive;negative", with ';' inside quotes ignored.
std::pair<QString, QString> splitPattern(const QString &pattern)
{
    // A doubled quote toggles this twice and so changes nothing. For "0.0';';(0.0)" the first
    // semicolon is quoted and skipped, and the split falls at the second: "0.0';'" and "(0.0)".
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted)
            return {pattern.left(i), pattern.mid(i + 1)};
    }
    return {pattern, QString()};
}

// Accepts ASCII letters in either case, so the caller has to convert to upper case first. Whether
// the code names a real currency is not checked.
bool isCurrencyCode(const QString &code)
{
    return code.size() == 3
        && std::all_of(code.begin(), code.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; });
}

Error formattingError(const QString &text)
{
    // A text of 70 characters is shown as its first 64 followed by an ellipsis; one of exactly 64
    // is shown whole.
    QString shown = text.left(kEchoLimit);
    if (text.size() > kEchoLimit)
        shown += QChar(0x2026);
    return Error(QString::fromLatin1(kCocoaErrorDomain), kFormattingError,
                 QStringLiteral("The value \u201C%1\u201D is invalid.").arg(shown));
}

// Builds the bare ICU formatter for a style, before any setting is applied. The result is null
// only if the root locale's fallback fails as well. It need not be a DecimalFormat, so callers
// have to test the type before using decimal features.
std::unique_ptr<icu::NumberFormat> makeFormat(NumberFormatter::Style style, const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format;
    switch (style) {
    case NumberFormatter::Style::None: {
        // The DecimalFormat adopts the symbols and deletes them itself, hence the plain pointer.
        auto *symbols = new icu::DecimalFormatSymbols(locale, status);
        format = std::make_unique<icu::DecimalFormat>(icu::UnicodeString(u"#"), symbols, status);
        break;
    }
    case NumberFormatter::Style::Decimal:
        format.reset(icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
        break;
    case NumberFormatter::Style::Currency:
        format.reset(icu::NumberFormat::createInstance(locale, UNUM_CURRENCY, status));
        break;
    case NumberFormatter::Style::Percent:
        format.reset(icu::NumberFormat::createInstance(locale, UNUM_PERCENT, status));
        break;
    case NumberFormatter::Style::SpellOut:
        format = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, locale, status);
        break;
    }
    // Both tests are needed: a factory can return null, while an object made by a constructor
    // exists even when its status reports failure.
    if (U_FAILURE(status) || !format) {
        // A locale ICU cannot serve falls back to the root locale's decimals
        // rather than leaving the formatter unusable.
        status = U_ZERO_ERROR;
        format.reset(icu::NumberFormat::createInstance(icu::Locale::getRoot(), UNUM_DECIMAL, status));
        if (U_FAILURE(status))
            format.reset();
    }
    return format;
}

} // namespace

NumberFormatter::NumberFormatter() : NumberFormatter(Style::None, Locale::current()) {}

NumberFormatter::NumberFormatter(Style style, const Locale &locale)
{
    m_settings.style = style;
    m_settings.locale = locale;
}

// ICU formatters are polymorphic, so the copy is made with clone(). A source that has not built
// its formatter yet gives a copy that will build its own on first use.
NumberFormatter::NumberFormatter(const NumberFormatter &other)
    : m_settings(other.m_settings), m_format(other.m_format ? other.m_format->clone() : nullptr)
{
}

NumberFormatter &NumberFormatter::operator=(const NumberFormatter &other)
{
    if (this != &other) {
        m_settings = other.m_settings;
        m_format.reset(other.m_format ? other.m_format->clone() : nullptr);
    }
    return *this;
}

// The move operations and the destructor are defaulted here rather than in the header because
// deleting the ICU object needs its complete type, and the header only declares it. A moved-from
// formatter is left without an ICU object.
NumberFormatter::NumberFormatter(NumberFormatter &&other) noexcept = default;
NumberFormatter &NumberFormatter::operator=(NumberFormatter &&other) noexcept = default;
NumberFormatter::~NumberFormatter() = default;

// Has to follow every change to a setting that formatter() reads, or the old ICU object would stay
// in use. It destroys that object, so references obtained from formatter() earlier must not be
// used afterwards.
void NumberFormatter::changed()
{
    m_format.reset();
}

void NumberFormatter::setNumberStyle(Style style)
{
    // The overrides go with the old style. Otherwise a prefix chosen for amounts, for example,
    // would still stand before a percentage.
    m_settings.style = style;
    m_settings.usesGrouping.reset();
    m_settings.alwaysShowsDecimalSeparator.reset();
    m_settings.minimumFractionDigits.reset();
    m_settings.maximumFractionDigits.reset();
    m_settings.positivePrefix.reset();
    m_settings.positiveSuffix.reset();
    m_settings.negativePrefix.reset();
    m_settings.negativeSuffix.reset();
    m_settings.positiveFormat.reset();
    m_settings.negativeFormat.reset();
    changed();
}

// Overrides survive this call; only what was never set follows the new locale.
void NumberFormatter::setLocale(const Locale &locale)
{
    m_settings.locale = locale;
    changed();
}

// Returns the cached ICU object, or builds it from the settings. The order below matters: style,
// currency, patterns, symbols, then single overrides, because a later step can overwrite what an
// earlier one set. The method is const, so the cache it fills is mutable.
icu::NumberFormat &NumberFormatter::formatter() const
{
    if (m_format)
        return *m_format;

    const Settings &s = m_settings;
    const icu::Locale locale(s.locale.icuName().c_str());
    m_format = makeFormat(s.style, locale);
    if (!m_format) // out of memory inside ICU: nothing sensible is left to do
        std::abort();

    // Set before the type test, so that rule-based formatters get it too.
    m_format->setLenient(s.lenient);
    auto *decimal = dynamic_cast<icu::DecimalFormat *>(m_format.get());
    if (!decimal)
        return *m_format; // spelled out, or a numbering system ICU writes by rules

    UErrorCode status = U_ZERO_ERROR;
    if (!s.currencyCode.isEmpty()) {
        decimal->setCurrency(reinterpret_cast<const char16_t *>(s.currencyCode.utf16()), status);
        status = U_ZERO_ERROR; // an unknown code keeps the locale's
    }

    // Patterns come before the digit, grouping and affix overrides, since applying a pattern sets
    // all of these anew. With "#,##0.00" and "(#,##0.00)" set, ICU receives "#,##0.00;(#,##0.00)".
    // If just the negative one is set, the positive half is taken from the style's current
    // pattern, because ICU needs one to attach it to.
    if (s.positiveFormat || s.negativeFormat) {
        icu::UnicodeString current;
        decimal->toPattern(current);
        QString positive = s.positiveFormat.value_or(QString());
        if (positive.isEmpty())
            positive = splitPattern(fromUnicode(current)).first;
        QString pattern = positive;
        if (s.negativeFormat && !s.negativeFormat->isEmpty())
            pattern += QLatin1Char(';') + *s.negativeFormat;
        decimal->applyPattern(toUnicode(pattern), status);
        // ICU calls do nothing when handed a status that already failed, so it is cleared after
        // each step that may fail.
        status = U_ZERO_ERROR; // a pattern ICU rejects leaves the style's own
    }

    if (s.currencySymbol || s.groupingSeparator || s.decimalSeparator) {
        // ICU hands its symbols out as const, so a copy is edited and put back. This follows the
        // currency step so that a chosen symbol wins over the one the code brings.
        icu::DecimalFormatSymbols symbols(*decimal->getDecimalFormatSymbols());
        if (s.currencySymbol)
            symbols.setSymbol(icu::DecimalFormatSymbols::kCurrencySymbol, toUnicode(*s.currencySymbol));
        if (s.decimalSeparator) {
            symbols.setSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, toUnicode(*s.decimalSeparator));
            // ICU keeps separate separators for amounts and for plain numbers. Setting both makes
            // the override hold whatever the style.
            symbols.setSymbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol, toUnicode(*s.decimalSeparator));
        }
        if (s.groupingSeparator) {
            symbols.setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, toUnicode(*s.groupingSeparator));
            symbols.setSymbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol,
                              toUnicode(*s.groupingSeparator));
        }
        decimal->setDecimalFormatSymbols(symbols);
    }

    if (s.usesGrouping)
        decimal->setGroupingUsed(*s.usesGrouping);
    if (s.minimumFractionDigits)
        decimal->setMinimumFractionDigits(*s.minimumFractionDigits);
    // The maximum is applied last and therefore wins a conflict: ICU lowers the minimum to match.
    // A minimum of 4 with a maximum of 2 ends as 2 and 2.
    if (s.maximumFractionDigits)
        decimal->setMaximumFractionDigits(*s.maximumFractionDigits);
    if (s.alwaysShowsDecimalSeparator)
        decimal->setDecimalSeparatorAlwaysShown(*s.alwaysShowsDecimalSeparator);
    // Affixes are taken literally, not as pattern syntax, and replace those the pattern brought
    // along.
    if (s.positivePrefix)
        decimal->setPositivePrefix(toUnicode(*s.positivePrefix));
    if (s.positiveSuffix)
        decimal->setPositiveSuffix(toUnicode(*s.positiveSuffix));
    if (s.negativePrefix)
        decimal->setNegativePrefix(toUnicode(*s.negativePrefix));
    if (s.negativeSuffix)
        decimal->setNegativeSuffix(toUnicode(*s.negativeSuffix));
    return *m_format;
}

namespace {

// The pointer belongs to the format and lasts no longer than it does. Null means the format is
// rule-based and carries no symbols of this kind.
const icu::DecimalFormatSymbols *symbolsOf(const icu::NumberFormat &format)
{
    const auto *decimal = dynamic_cast<const icu::DecimalFormat *>(&format);
    return decimal ? decimal->getDecimalFormatSymbols() : nullptr;
}

// Takes the symbol from the live formatter, where overrides are already applied, and falls back to
// the locale's own table for formats without decimal symbols, such as spelled-out numbers.
QString symbol(const icu::NumberFormat &format, const Locale &locale,
               icu::DecimalFormatSymbols::ENumberFormatSymbol which)
{
    if (const icu::DecimalFormatSymbols *symbols = symbolsOf(format))
        return fromUnicode(symbols->getConstSymbol(which));
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icu::Locale(locale.icuName().c_str()), status);
    return U_SUCCESS(status) ? fromUnicode(symbols.getConstSymbol(which)) : QString();
}

} // namespace

QString NumberFormatter::currencyCode() const
{
    if (!m_settings.currencyCode.isEmpty())
        return m_settings.currencyCode;
    return m_settings.locale.currencyCode();
}

void NumberFormatter::setCurrencyCode(const QString &code)
{
    // "usd" is stored as "USD". A text of the wrong form, such as "US" or "12$", is stored as
    // empty, which means the locale's currency again.
    const QString upper = code.toUpper();
    m_settings.currencyCode = isCurrencyCode(upper) ? upper : QString();
    changed();
}

QString NumberFormatter::currencySymbol() const
{
    // An empty symbol is still a set value and is returned as such; only an unset one leads to
    // ICU.
    if (m_settings.currencySymbol)
        return *m_settings.currencySymbol;
    return symbol(formatter(), m_settings.locale, icu::DecimalFormatSymbols::kCurrencySymbol);
}

void NumberFormatter::setCurrencySymbol(const QString &symbol)
{
    m_settings.currencySymbol = symbol;
    changed();
}

void NumberFormatter::resetCurrencySymbol()
{
    // Differs from setting an empty symbol: the override itself disappears, and the style's symbol
    // returns.
    m_settings.currencySymbol.reset();
    changed();
}

bool NumberFormatter::usesGroupingSeparator() const
{
    return formatter().isGroupingUsed();
}

void NumberFormatter::setUsesGroupingSeparator(bool uses)
{
    m_settings.usesGrouping = uses;
    changed();
}

QString NumberFormatter::groupingSeparator() const
{
    if (m_settings.groupingSeparator)
        return *m_settings.groupingSeparator;
    // Some locales separate amounts differently from plain numbers, so the symbol asked for
    // depends on the style. decimalSeparator() makes the same choice.
    return symbol(formatter(), m_settings.locale,
                  m_settings.style == Style::Currency ? icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol
                                                      : icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
}

void NumberFormatter::setGroupingSeparator(const QString &separator)
{
    m_settings.groupingSeparator = separator;
    changed();
}

QString NumberFormatter::decimalSeparator() const
{
    if (m_settings.decimalSeparator)
        return *m_settings.decimalSeparator;
    return symbol(formatter(), m_settings.locale,
                  m_settings.style == Style::Currency ? icu::DecimalFormatSymbols::kMonetarySeparatorSymbol
                                                      : icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
}

void NumberFormatter::setDecimalSeparator(const QString &separator)
{
    m_settings.decimalSeparator = separator;
    changed();
}

bool NumberFormatter::alwaysShowsDecimalSeparator() const
{
    // Formats written by rules have no such setting and answer false.
    const auto *decimal = dynamic_cast<const icu::DecimalFormat *>(&formatter());
    return decimal && decimal->isDecimalSeparatorAlwaysShown();
}

void NumberFormatter::setAlwaysShowsDecimalSeparator(bool shows)
{
    m_settings.alwaysShowsDecimalSeparator = shows;
    changed();
}

int NumberFormatter::minimumFractionDigits() const
{
    // Reads the effective value, which may differ from the one set: a smaller maximum pulls it
    // down.
    return formatter().getMinimumFractionDigits();
}

void NumberFormatter::setMinimumFractionDigits(int digits)
{
    // Out-of-range requests are clamped, not refused: -1 becomes 0 and 100 becomes 40.
    m_settings.minimumFractionDigits = std::clamp(digits, 0, kMaxFractionDigits);
    changed();
}

int NumberFormatter::maximumFractionDigits() const
{
    return formatter().getMaximumFractionDigits();
}

void NumberFormatter::setMaximumFractionDigits(int digits)
{
    m_settings.maximumFractionDigits = std::clamp(digits, 0, kMaxFractionDigits);
    changed();
}

namespace {

using AffixGetter = icu::UnicodeString &(icu::DecimalFormat::*)(icu::UnicodeString &) const;

// Shared by the four affix getters, which differ only in the ICU member function they pass. A
// format that is not a DecimalFormat has no affixes and yields an empty string.
QString affix(const icu::NumberFormat &format, AffixGetter getter)
{
    const auto *decimal = dynamic_cast<const icu::DecimalFormat *>(&format);
    if (!decimal)
        return QString();
    icu::UnicodeString text;
    (decimal->*getter)(text);
    return fromUnicode(text);
}

} // namespace

QString NumberFormatter::positivePrefix() const
{
    // Asked of ICU rather than of the settings, so an affix that comes from the style or a pattern
    // is reported as well as one set directly.
    return affix(formatter(), &icu::DecimalFormat::getPositivePrefix);
}

void NumberFormatter::setPositivePrefix(const QString &prefix)
{
    m_settings.positivePrefix = prefix;
    changed();
}

QString NumberFormatter::positiveSuffix() const
{
    return affix(formatter(), &icu::DecimalFormat::getPositiveSuffix);
}

void NumberFormatter::setPositiveSuffix(const QString &suffix)
{
    m_settings.positiveSuffix = suffix;
    changed();
}

QString NumberFormatter::negativePrefix() const
{
    return affix(formatter(), &icu::DecimalFormat::getNegativePrefix);
}

void NumberFormatter::setNegativePrefix(const QString &prefix)
{
    m_settings.negativePrefix = prefix;
    changed();
}

QString NumberFormatter::negativeSuffix() const
{
    return affix(formatter(), &icu::DecimalFormat::getNegativeSuffix);
}

void NumberFormatter::setNegativeSuffix(const QString &suffix)
{
    m_settings.negativeSuffix = suffix;
    changed();
}

QString NumberFormatter::positiveFormat() const
{
    // An empty pattern counts as unset, as it does in formatter().
    if (m_settings.positiveFormat && !m_settings.positiveFormat->isEmpty())
        return *m_settings.positiveFormat;
    const auto *decimal = dynamic_cast<const icu::DecimalFormat *>(&formatter());
    if (!decimal)
        return QString();
    icu::UnicodeString pattern;
    decimal->toPattern(pattern);
    return splitPattern(fromUnicode(pattern)).first;
}

void NumberFormatter::setPositiveFormat(const QString &pattern)
{
    m_settings.positiveFormat = pattern;
    changed();
}

QString NumberFormatter::negativeFormat() const
{
    if (m_settings.negativeFormat && !m_settings.negativeFormat->isEmpty())
        return *m_settings.negativeFormat;
    const auto *decimal = dynamic_cast<const icu::DecimalFormat *>(&formatter());
    if (!decimal)
        return QString();
    icu::UnicodeString pattern;
    decimal->toPattern(pattern);
    const auto [positive, negative] = splitPattern(fromUnicode(pattern));
    // ICU's pattern may lack a negative half, which stands for a minus sign before the positive
    // one: "#,##0.00" gives "-#,##0.00".
    return negative.isEmpty() ? QLatin1Char('-') + positive : negative;
}

void NumberFormatter::setNegativeFormat(const QString &pattern)
{
    m_settings.negativeFormat = pattern;
    changed();
}

QString NumberFormatter::format() const
{
    // Both halves are written out even when ICU's own pattern has just one. A spelled-out style
    // with no patterns set gives a lone ";".
    return positiveFormat() + QLatin1Char(';') + negativeFormat();
}

void NumberFormatter::setLenient(bool lenient)
{
    m_settings.lenient = lenient;
    changed();
}

QString NumberFormatter::stringFromNumber(const Decimal &number) const
{
    const icu::NumberFormat &format = formatter();
    if (number.isNaN())
        return symbol(format, m_settings.locale, icu::DecimalFormatSymbols::kNaNSymbol);

    // Kept in a named variable because the StringPiece below only points at these bytes.
    const QByteArray digits = number.toString().toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Formattable value(icu::StringPiece(digits.constData(), static_cast<int32_t>(digits.size())), status);
    if (U_FAILURE(status))
        return QString();
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.format(value, text, position, status);
    return U_SUCCESS(status) ? fromUnicode(text) : QString();
}

// Calls the virtual getObjectValue(), so a subclass that overrides it also changes what is read
// here. In a decimal style "12 " gives 12, while "12 kg" stops after "12", meets the "k" and gives
// nullopt.
std::optional<Decimal> NumberFormatter::numberFromString(const QString &text) const
{
    std::optional<Decimal> value;
    TextRange range{0, text.size()};
    if (!getObjectValue(&value, text, &range, nullptr))
        return std::nullopt;
    for (qsizetype i = range.end(); i < text.size(); ++i) {
        if (!text.at(i).isSpace())
            return std::nullopt;
    }
    return value;
}

bool NumberFormatter::getObjectValue(std::optional<Decimal> *value, const QString &text, TextRange *range,
                                     Error *error) const
{
    qsizetype start = 0;
    qsizetype length = text.size();
    if (range) {
        // The range is fitted to the text: location 8 and length 5 in a text of 10 characters
        // become 8 and 2.
        start = std::clamp<qsizetype>(range->location, 0, text.size());
        length = std::clamp<qsizetype>(range->length, 0, text.size() - start);
    }
    if (m_settings.style == Style::SpellOut)
        length = std::min(length, kSpellOutParseLimit);

    const icu::NumberFormat &format = formatter();
    // Tries one parse at `from`, up to the end of the range. It writes `end` only on success, so a
    // failed attempt leaves it untouched. The view borrows the text's buffer and must not outlive
    // this call.
    auto parseFrom = [&](qsizetype from, qsizetype *end) -> std::optional<Decimal> {
        // Read-only alias: no copy of the text per call, which keeps the
        // operand-by-operand reading of long expressions linear.
        const icu::UnicodeString view(false, reinterpret_cast<const UChar *>(text.utf16()) + from,
                                      static_cast<int32_t>(start + length - from));
        icu::Formattable result;
        icu::ParsePosition position(0);
        format.parse(view, result, position);
        // ICU signals failure by leaving the position at the start. The index counts from the
        // start of the view, which is why `from` is added to it further down.
        if (position.getIndex() <= 0)
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        const icu::StringPiece digits = result.getDecimalNumber(status);
        if (U_FAILURE(status))
            return std::nullopt;
        // The digits point into `result`, so they are copied out here. Taking them as decimal text
        // avoids the rounding a double would bring.
        const QString number = QString::fromLatin1(digits.data(), digits.size());
        const std::optional<Decimal> parsed = m_settings.readsExactly ? Decimal::fromStringExactly(number)
                                                                      : std::optional(Decimal::fromString(number));
        if (!parsed || parsed->isNaN())
            return std::nullopt;
        *end = from + position.getIndex();
        return parsed;
    };

    qsizetype end = start;
    std::optional<Decimal> number = parseFrom(start, &end);
    if (!number) {
        // Blanks before the number are no part of any style.
        qsizetype first = start;
        while (first < start + length && text.at(first).isSpace())
            ++first;
        // A second attempt makes sense only if blanks were skipped and something follows them. For
        // "  42" it starts at 2 and ends at 4.
        if (first > start && first < start + length)
            number = parseFrom(first, &end);
    }
    if (!number) {
        setError(error, formattingError(text.mid(start, length)));
        return false;
    }
    // Both outputs are optional and are written only once the reading has succeeded. In the "  42"
    // case the range becomes location 0, length 4.
    if (value)
        *value = number;
    if (range)
        *range = TextRange{start, end - start};
    return true;
}

bool NumberFormatter::readsFromStart(const QString &text) const
{
    // The qualified name bypasses virtual dispatch: a subclass's override of getObjectValue() is
    // not consulted, so the keystroke check rests on the plain number reading alone.
    return NumberFormatter::getObjectValue(nullptr, text, nullptr, nullptr);
}

bool NumberFormatter::isPartialStringValid(QString *partial, TextRange * /*proposedSelectedRange*/,
                                           const QString & /*originalString*/,
                                           const TextRange & /*originalSelectedRange*/,
                                           QString * /*errorDescription*/) const
{
    if (!partial || partial->isEmpty())
        return true;
    // A lone "-" cannot be read, but "-0" can, so typing may go on. Only the start has to be
    // readable, so text after a complete number does not fail this check.
    return readsFromStart(*partial) || readsFromStart(*partial + QLatin1Char('0'));
}

} // namespace mirvo
