/*
 * Reduces locale names to one spelling and answers a locale's currency code and separators from
 * ICU. A default-built Locale copies what current() returns: the identifier stored by
 * setCurrent(), or else Qt's system locale. That stored identifier is the one piece of shared
 * state, guarded by a mutex; a Locale itself holds just a string.
 */
#include "locale/Locale.h"

#include <QLocale>
#include <QMutex>

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <unicode/unistr.h>

namespace mirvo {

namespace {

QString canonicalIdentifier(const QString &identifier)
{
    if (identifier.isEmpty() || identifier == QLatin1String("C") || identifier == QLatin1String("POSIX"))
        return QStringLiteral("en_US_POSIX");
    QString id = identifier;
    const qsizetype dot = id.indexOf(QLatin1Char('.')); // "de_DE.UTF-8"
    if (dot >= 0)
        id.truncate(dot);
    // Modifiers go too: "de_DE@euro" becomes "de_DE". A finished identifier passes through
    // unchanged, so current() can send the stored one through here again.
    const qsizetype at = id.indexOf(QLatin1Char('@'));
    if (at >= 0)
        id.truncate(at);
    id.replace(QLatin1Char('-'), QLatin1Char('_'));
    return id;
}

QString fromUnicodeString(const icu::UnicodeString &text)
{
    // ICU's buffer need not end in a null, so the length goes along with it.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

struct CurrentLocale
{
    QMutex mutex;
    QString identifier;
    bool replaced = false;
};

CurrentLocale &currentLocale()
{
    static CurrentLocale instance;
    return instance;
}

} // namespace

Locale::Locale() : m_identifier(current().m_identifier) {}

Locale::Locale(const QString &identifier) : m_identifier(canonicalIdentifier(identifier)) {}

Locale Locale::current()
{
    CurrentLocale &state = currentLocale();
    {
        // The inner block frees the mutex before system() runs; the returned Locale is still built
        // under the lock.
        QMutexLocker lock(&state.mutex);
        if (state.replaced)
            return Locale(state.identifier);
    }
    return system();
}

void Locale::setCurrent(const Locale &locale)
{
    CurrentLocale &state = currentLocale();
    QMutexLocker lock(&state.mutex);
    state.identifier = locale.m_identifier;
    state.replaced = true;
}

Locale Locale::system()
{
    return Locale(QLocale::system().name());
}

QString Locale::currencyCode() const
{
    UErrorCode status = U_ZERO_ERROR;
    // Room for three letters and the terminating null; a result of another length counts as no
    // currency.
    UChar code[4] = {};
    const int32_t length = ucurr_forLocale(icuName().c_str(), code, 4, &status);
    if (U_FAILURE(status) || length != 3)
        return QString();
    return QString(reinterpret_cast<const QChar *>(code), 3);
}

QString Locale::decimalSeparator() const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icu::Locale(icuName().c_str()), status);
    if (U_FAILURE(status))
        return QStringLiteral(".");
    return fromUnicodeString(symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
}

QString Locale::groupingSeparator() const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icu::Locale(icuName().c_str()), status);
    if (U_FAILURE(status))
        return QStringLiteral(",");
    return fromUnicodeString(symbols.getConstSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
}

} // namespace mirvo
