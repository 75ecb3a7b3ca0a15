#pragma once

#include <QString>

#include <string>

namespace mirvo {

// A locale by its identifier ("en_US", "de_CH", "ja_JP", "hi_IN"), as the
// formatters of numbers, amounts and dates use it. Value type.
//
// "The user's locale" is Locale::current(): the process's system locale
// (from LC_ALL, LC_NUMERIC or LANG, as Qt reads them) unless a program
// replaced it with setCurrent(), which tests and the probe do to pin one.
class Locale
{
public:
    Locale(); // the current locale
    explicit Locale(const QString &identifier);

    static Locale current();
    static void setCurrent(const Locale &locale);
    static Locale system();

    // The identifier in ICU's form ("en_US"); "en_US_POSIX" for "C"/"POSIX".
    const QString &identifier() const { return m_identifier; }
    std::string icuName() const { return m_identifier.toStdString(); }

    // The ISO 4217 code of the locale's region ("USD" for en_US, "JPY" for
    // ja_JP); empty when the locale names no region with a currency.
    QString currencyCode() const;
    QString decimalSeparator() const;
    QString groupingSeparator() const;

    friend bool operator==(const Locale &a, const Locale &b) { return a.m_identifier == b.m_identifier; }

private:
    QString m_identifier;
};

} // namespace mirvo
