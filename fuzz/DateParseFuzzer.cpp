// Typed and imported dates: the lenient reader must take any text in a
// month-first, a day-first and a year-first locale.
#include "base/QVTFDateFormatter.h"
#include "locale/Locale.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QVTFDateFormatter formatters[] = {
        QVTFDateFormatter(mirvo::Locale(QStringLiteral("en_US"))),
        QVTFDateFormatter(mirvo::Locale(QStringLiteral("de_DE"))),
        QVTFDateFormatter(mirvo::Locale(QStringLiteral("ja_JP"))),
    };
    static const bool ready = [] {
        for (QVTFDateFormatter &formatter : formatters)
            formatter.setToday(QDate(2026, 3, 15));
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    QVTFDateFormatter &formatter = formatters[data[0] % std::size(formatters)];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QDateTime date;
    mirvo::Error error;
    (void)formatter.getObjectValue(&date, text, nullptr, &error);
    return 0;
}
