#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"
#include "locale/CharacterSet.h"
#include "locale/Locale.h"

#include <QString>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class NumberFormat;
U_NAMESPACE_END

namespace mirvo {

// The error domain and code of text that a formatter cannot read (and of
// arithmetic that fails while an amount field evaluates what was typed).
inline constexpr auto kCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr int kFormattingError = 2048;

// Numbers to text and back in a locale's conventions, over ICU.
//
// Value type: copies are independent (each holds its own ICU formatter,
// built from the settings on first use and rebuilt after a change). One
// instance must not be used from two threads at once; give each thread its
// own copy.
//
// Decimals are formatted exactly (ICU receives their decimal text, never a
// double) and parsed to Decimals. Settings that are never set follow the
// style and the locale; a set value overrides them until the style changes.
class NumberFormatter
{
public:
    enum class Style {
        None,     // integer digits only, no grouping
        Decimal,
        Currency,
        Percent,
        SpellOut, // numbers written as words
    };

    NumberFormatter(); // Style::None in the current locale
    explicit NumberFormatter(Style style, const Locale &locale = Locale::current());
    NumberFormatter(const NumberFormatter &other);
    NumberFormatter &operator=(const NumberFormatter &other);
    NumberFormatter(NumberFormatter &&other) noexcept;
    NumberFormatter &operator=(NumberFormatter &&other) noexcept;
    virtual ~NumberFormatter();

    Style numberStyle() const { return m_settings.style; }
    // Also drops the overrides of the number's form (fraction digits,
    // grouping on/off, affixes, formats, the always-shown separator); the
    // locale, currency, symbols and separators stay.
    virtual void setNumberStyle(Style style);

    const Locale &locale() const { return m_settings.locale; }
    void setLocale(const Locale &locale);

    // The ISO 4217 code amounts are written in: the one set, else the
    // locale's.
    QString currencyCode() const;
    void setCurrencyCode(const QString &code); // empty: the locale's again
    QString currencySymbol() const;
    void setCurrencySymbol(const QString &symbol); // "" writes amounts without one
    void resetCurrencySymbol();

    bool usesGroupingSeparator() const;
    void setUsesGroupingSeparator(bool uses);
    QString groupingSeparator() const;
    void setGroupingSeparator(const QString &separator);
    QString decimalSeparator() const;
    void setDecimalSeparator(const QString &separator);
    bool alwaysShowsDecimalSeparator() const;
    void setAlwaysShowsDecimalSeparator(bool shows);

    int minimumFractionDigits() const;
    void setMinimumFractionDigits(int digits);
    int maximumFractionDigits() const;
    void setMaximumFractionDigits(int digits);

    // Affixes as written around the number, currency symbol included.
    QString positivePrefix() const;
    void setPositivePrefix(const QString &prefix);
    QString positiveSuffix() const;
    void setPositiveSuffix(const QString &suffix);
    QString negativePrefix() const;
    void setNegativePrefix(const QString &prefix);
    QString negativeSuffix() const;
    void setNegativeSuffix(const QString &suffix);

    // Patterns in ICU's (UTS #35) syntax: "#,##0.00", "-#,##0.00". The
    // negative format contributes its prefix and suffix; digits and
    // grouping always follow the positive format.
    QString positiveFormat() const;
    void setPositiveFormat(const QString &pattern);
    QString negativeFormat() const;
    void setNegativeFormat(const QString &pattern);
    // "positive;negative".
    QString format() const;

    // Lenient parsing accepts missing affixes, misplaced grouping and white
    // space inside numbers ("12 34" reads as 1234); strict parsing does not.
    bool isLenient() const { return m_settings.lenient; }
    void setLenient(bool lenient);

    // Parsed values are always Decimals; this flag only records what the
    // owner asked for, for code that behaves differently on it.
    bool generatesDecimalNumbers() const { return m_settings.generatesDecimalNumbers; }
    void setGeneratesDecimalNumbers(bool generates) { m_settings.generatesDecimalNumbers = generates; }
    // Formats always use the locale's symbols; the flag is kept for the
    // owner (an amount field asks for localized formats explicitly).
    bool localizesFormat() const { return m_settings.localizesFormat; }
    void setLocalizesFormat(bool localizes) { m_settings.localizesFormat = localizes; }
    // Off by default: a number the decimal cannot hold exactly (more than
    // 38 significant digits, digits below exponent -128) is read rounded.
    // On, such a number is not read at all, as one too large never is: for
    // readers of outside text, where it is a missing field.
    bool readsExactly() const { return m_settings.readsExactly; }
    void setReadsExactly(bool exactly) { m_settings.readsExactly = exactly; }
    // Whether a text field should check each keystroke with
    // isPartialStringValid.
    bool isPartialStringValidationEnabled() const { return m_settings.partialStringValidation; }
    void setPartialStringValidationEnabled(bool enabled) { m_settings.partialStringValidation = enabled; }

    // Not-a-number is written as the locale's NaN symbol.
    QString stringFromNumber(const Decimal &number) const;

    // The whole text (trailing white space allowed) as one number, through
    // getObjectValue; nullopt when it cannot be read or reads as no number.
    std::optional<Decimal> numberFromString(const QString &text) const;

    // Reads a number from the start of `range` (the whole text when null;
    // blanks before the number are passed over) and narrows `range` to the
    // part that was read, those blanks included. Infinity and
    // not-a-number are not accepted. On failure answers false with a
    // kFormattingError error; `value` and `range` are left alone.
    virtual bool getObjectValue(std::optional<Decimal> *value, const QString &text, TextRange *range,
                                Error *error) const;

    // Whether `partial` may still become a number of this style while it is
    // typed: it is empty, or a number can be read from its start, or from its
    // start once a digit is added (a sign or a separator typed first). The
    // ranges and the error description are the text field's; this check
    // changes none of them.
    virtual bool isPartialStringValid(QString *partial, TextRange *proposedSelectedRange,
                                      const QString &originalString, const TextRange &originalSelectedRange,
                                      QString *errorDescription) const;

private:
    struct Settings
    {
        Style style = Style::None;
        Locale locale;
        QString currencyCode;
        std::optional<QString> currencySymbol;
        std::optional<QString> groupingSeparator;
        std::optional<QString> decimalSeparator;
        std::optional<bool> usesGrouping;
        std::optional<bool> alwaysShowsDecimalSeparator;
        std::optional<int> minimumFractionDigits;
        std::optional<int> maximumFractionDigits;
        std::optional<QString> positivePrefix;
        std::optional<QString> positiveSuffix;
        std::optional<QString> negativePrefix;
        std::optional<QString> negativeSuffix;
        std::optional<QString> positiveFormat;
        std::optional<QString> negativeFormat;
        bool lenient = false;
        bool generatesDecimalNumbers = false;
        bool localizesFormat = false;
        bool partialStringValidation = false;
        bool readsExactly = false;
    };

    icu::NumberFormat &formatter() const;
    void changed();
    bool readsFromStart(const QString &text) const;

    Settings m_settings;
    mutable std::unique_ptr<icu::NumberFormat> m_format;
};

} // namespace mirvo
