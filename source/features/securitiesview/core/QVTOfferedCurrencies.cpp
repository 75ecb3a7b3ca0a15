/*
 * Works out which currencies a document can still add and inserts the one chosen. The offer starts
 * from ICU's common, non-deprecated ISO codes, drops those among the document's active currencies,
 * names the rest in the locale and sorts them. An insert is left to the package, which decides
 * whether it can take the entry; a refusal for a used code or name is rebuilt with a readable
 * sentence.
 */
#include "QVTOfferedCurrencies.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"

#include "locale/NumberFormatter.h"

#include <QSet>

#include <unicode/ucurr.h>
#include <unicode/uenum.h>

#include <algorithm>

namespace {

// ICU's name of the code in the locale; empty when ICU only falls back to
// the code itself or to the root locale's data.
QString offeredCurrencyIcuName(const QString &code, const std::string &locale, UCurrNameStyle style)
{
    // ICU takes the code as a null-terminated UTF-16 string, so the copy has to live until the
    // call has returned.
    const std::u16string isoCode = code.toStdU16String();
    UBool isChoiceFormat = false;
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UChar *name = ucurr_getName(reinterpret_cast<const UChar *>(isoCode.c_str()), locale.c_str(), style,
                                      &isChoiceFormat, &length, &status);
    // For a code it has no name for, ICU returns the code itself with a warning status. U_FAILURE
    // is false for warnings, so that status is tested separately.
    if (U_FAILURE(status) || !name || status == U_USING_DEFAULT_WARNING)
        return QString();
    return QString(reinterpret_cast<const QChar *>(name), length);
}

QStringList offeredCurrencyCommonCodes()
{
    QStringList codes;
    UErrorCode status = U_ZERO_ERROR;
    // Both flags together ask for currencies that are common and also not deprecated. The
    // enumeration belongs to this function and is closed after the loop.
    UEnumeration *list = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
    if (U_FAILURE(status))
        return codes;
    while (true) {
        int32_t length = 0;
        const char *code = uenum_next(list, &length, &status);
        if (!code || U_FAILURE(status))
            break;
        codes.append(QString::fromLatin1(code, length));
    }
    uenum_close(list);
    return codes;
}

} // namespace

QVTCurrencyInfo QVTOfferedCurrencies::currencyInfoForCode(const QString &code, const mirvo::Locale &locale)
{
    QVTCurrencyInfo info;
    info.code = code;
    const std::string icuLocale = locale.icuName();
    info.name = offeredCurrencyIcuName(code, icuLocale, UCURR_LONG_NAME);
    // The test for an empty code keeps it from matching a locale that has no currency code of its
    // own.
    if (!code.isEmpty() && code == locale.currencyCode())
        info.symbol = mirvo::NumberFormatter(mirvo::NumberFormatter::Style::Currency, locale).currencySymbol();
    else
        info.symbol = offeredCurrencyIcuName(code, icuLocale, UCURR_SYMBOL_NAME);
    return info;
}

QList<QVTCurrencyInfo> QVTOfferedCurrencies::offeredCurrencies(QVTAccountsPackage *package, const mirvo::Locale &locale)
{
    // Codes are compared exactly here: a document holding "chf" does not take CHF off the list,
    // and it is the insert that refuses it.
    QSet<QString> taken;
    if (package) {
        for (mirvo::ManagedObject *object : package->orderedActiveCurrencies())
            if (const auto *currency = dynamic_cast<const QVTCurrency *>(object))
                taken.insert(currency->code());
    }
    QList<QVTCurrencyInfo> offered;
    for (const QString &code : offeredCurrencyCommonCodes()) {
        if (code.isEmpty() || taken.contains(code))
            continue;
        QVTCurrencyInfo info = currencyInfoForCode(code, locale);
        if (!info.name.isEmpty() && !info.symbol.isEmpty())
            offered.append(std::move(info));
    }
    std::stable_sort(offered.begin(), offered.end(),
                     [](const QVTCurrencyInfo &a, const QVTCurrencyInfo &b) { return a.nameLessThan(b); });
    return offered;
}

QVTCurrency *QVTOfferedCurrencies::insertOfferedCurrency(QVTAccountsPackage *package, const QVTCurrencyInfo &info,
                                                         mirvo::Error *error)
{
    // Without a package there is nothing to insert into: the result is null and error is left as
    // it was.
    if (!package)
        return nullptr;
    mirvo::Error refused;
    if (QVTCurrency *made = package->insertNewCurrency(info.code, info.name, info.symbol, &refused))
        return made;
    // The model's own refusals carry no text: here they get the sentence a person reads.
    const bool codeUsed = refused.domain() == QLatin1String(kQVTInternalErrorDomain)
        && refused.code() == QVTInternalErrorCurrencyCodeUsed;
    const bool nameUsed = refused.domain() == QLatin1String(kQVTInternalErrorDomain)
        && refused.code() == QVTInternalErrorCurrencyNameUsed;
    if (codeUsed) {
        // The held currency is looked up so that the sentence shows the document's own name and
        // code, such as "chf" when CHF was chosen. If the lookup finds none, the chosen entry's
        // values stand in.
        const QVTCurrency *held = QVTCurrency::currencyForCurrencyCode(info.code, package->managedObjectContext());
        refused = mirvo::Error(refused.domain(), refused.code(),
                               qvtLocalizedString(QStringLiteral("“%1” can't be added: the document already holds the "
                                                                 "currency “%2” with the code “%3”."))
                                   .arg(info.name, held ? held->name() : info.name, held ? held->code() : info.code));
    } else if (nameUsed) {
        refused = mirvo::Error(refused.domain(), refused.code(),
                               qvtLocalizedString(QStringLiteral("“%1” can't be added: the document already holds a "
                                                                 "currency of that name."))
                                   .arg(info.name));
    }
    // Any other refusal is passed on unchanged. The two rebuilt ones keep their domain and code,
    // so a caller can still tell them apart without reading the text.
    mirvo::setError(error, refused);
    return nullptr;
}
