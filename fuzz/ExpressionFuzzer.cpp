// Amount fields evaluate what a person types: any text must evaluate, fail
// with an error, or give no number, in a dot and a comma locale.
#include "base/QVTFNumberFormatter.h"
#include "locale/Locale.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QVTFNumberFormatter *formatters = [] {
        static QVTFNumberFormatter made[2];
        const char *locales[] = {"en_US", "de_DE"};
        for (int i = 0; i < 2; ++i) {
            made[i].setLocale(mirvo::Locale(QString::fromLatin1(locales[i])));
            made[i].setNumberStyle(mirvo::NumberFormatter::Style::Currency);
            made[i].setCurrencySymbol(QString());
        }
        return made;
    }();
    if (size == 0)
        return 0;
    const QVTFNumberFormatter &formatter = formatters[data[0] % 2];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    std::optional<mirvo::Decimal> value;
    mirvo::Error error;
    (void)formatter.getObjectValue(&value, text, nullptr, &error);
    return 0;
}
