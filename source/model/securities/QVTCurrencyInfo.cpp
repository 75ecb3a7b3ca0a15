/*
 * Lists the common currencies with their names and symbols, taken mostly from ICU. One builder
 * walks ICU's codes and leaves out those without a name or symbol in the locale; callers get its
 * result in ICU's order or as a shared list sorted by name. The shared list keeps the default
 * locale of its first use, even if that default changes later.
 */
#include "securities/QVTCurrencyInfo.h"

#include <QLocale>

#include <unicode/ucurr.h>
#include <unicode/uenum.h>

#include <algorithm>

namespace {

// ICU's name of the code, as a long name or as a symbol; empty when the
// locale has none of its own (ICU then answers the code itself).
QString icuCurrencyName(const QString &code, const QByteArray &locale, UCurrNameStyle style)
{
    // This copy has to live through the call: ICU reads the code from its buffer up to the
    // terminating null.
    const std::u16string isoCode = code.toStdU16String();
    UBool isChoiceFormat = false;
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UChar *name = ucurr_getName(reinterpret_cast<const UChar *>(isoCode.c_str()), locale.constData(), style,
                                      &isChoiceFormat, &length, &status);
    // U_USING_DEFAULT_WARNING is a warning, which U_FAILURE does not catch, so it needs its own
    // test.
    if (U_FAILURE(status) || !name || status == U_USING_DEFAULT_WARNING)
        return QString();
    return QString(reinterpret_cast<const QChar *>(name), length);
}

QList<QVTCurrencyInfo> buildCommonCurrencyInfos(const QLocale &locale)
{
    // The C locale names nothing; its texts are English.
    const QByteArray localeName = locale.language() == QLocale::C ? QByteArrayLiteral("en") : locale.name().toLatin1();
    const QString ownCode = locale.currencySymbol(QLocale::CurrencyIsoCode);
    QList<QVTCurrencyInfo> infos;
    UErrorCode status = U_ZERO_ERROR;
    UEnumeration *codes = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
    if (U_FAILURE(status))
        return infos;
    while (true) {
        int32_t length = 0;
        const char *code = uenum_next(codes, &length, &status);
        // A null code marks the end of the list. Leaving by break, not return, lets the
        // enumeration be closed below.
        if (!code || U_FAILURE(status))
            break;
        QVTCurrencyInfo info;
        info.code = QString::fromLatin1(code, length);
        if (info.code.isEmpty())
            continue;
        info.name = icuCurrencyName(info.code, localeName, UCURR_LONG_NAME);
        // The locale's own currency takes its symbol from Qt, the others from ICU: under de_DE,
        // EUR is asked of Qt and USD of ICU.
        info.symbol = info.code == ownCode ? locale.currencySymbol(QLocale::CurrencySymbol)
                                           : icuCurrencyName(info.code, localeName, UCURR_SYMBOL_NAME);
        if (!info.name.isEmpty() && !info.symbol.isEmpty())
            infos.append(info);
    }
    uenum_close(codes);
    return infos;
}

} // namespace

const QList<QVTCurrencyInfo> &QVTCurrencyInfo::commonCurrencyInfos()
{
    // A function-local static is built once, even on concurrent first calls.
    static const QList<QVTCurrencyInfo> infos = [] {
        QList<QVTCurrencyInfo> sorted = buildCommonCurrencyInfos(QLocale());
        // Stable, so names that compare equal without case stay in ICU's order.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QVTCurrencyInfo &a, const QVTCurrencyInfo &b) { return a.nameLessThan(b); });
        return sorted;
    }();
    return infos;
}

QList<QVTCurrencyInfo> QVTCurrencyInfo::commonCurrencyInfosInCodeOrder(const QLocale &locale)
{
    return buildCommonCurrencyInfos(locale);
}

const QVTCurrencyInfo *QVTCurrencyInfo::commonCurrencyInfoForCode(const QString &code)
{
    // The pointer returned leads into the shared static list, so callers must not delete it. The
    // comparison is case-sensitive: "usd" does not find "USD".
    const QList<QVTCurrencyInfo> &infos = commonCurrencyInfos();
    const auto found = std::find_if(infos.begin(), infos.end(), [&](const QVTCurrencyInfo &info) { return info.code == code; });
    return found == infos.end() ? nullptr : &*found;
}
